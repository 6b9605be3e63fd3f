// Times the window's own work on a large bank: appending it, searching it,
// removing its duplicates and saving it, plus the resident memory after
// start-up and with the bank, and the first web search (the browser engine
// started, to the page loaded from a server on this machine). Run by
// bench/window.sh, which also times start-up and the comparison commands;
// prints one "name value" line per figure.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/qt/dialogs.h"
#include "app/qt/main_window.h"
#include "app/shared_state.h"
#include "text/os.h"

namespace {

// A figure of /proc/self/status in KiB, such as "VmRSS" (all resident
// memory) or "RssAnon" (the private part: heap and written pages).
long StatusKb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

void PrintResident(const char* when) {
    std::printf("resident_kb_%s %ld\n", when, StatusKb("VmRSS"));
    std::printf("private_kb_%s %ld\n", when, StatusKb("RssAnon"));
}

// An HTTP server on 127.0.0.1 that answers every request with a small page,
// on a thread of its own, until it is destroyed.
class PageServer {
public:
    PageServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        listen(listener_, 8);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (int client; (client = accept(listener_, nullptr, nullptr)) >= 0; close(client)) {
                char request[4096];
                if (recv(client, request, sizeof request, 0) <= 0) continue;
                const char reply[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                     "Content-Length: 26\r\n\r\n<html><body>ok</body></html>";
                send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
            }
        });
    }
    ~PageServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1, port_ = 0;
    std::thread thread_;
};

// Time in ms from Enter on a text no line holds to the web search's page
// loaded in the window's browser, which the first search starts.
double WebSearchMs(wy::MainWindow& window) {
    PageServer server;
    qputenv("WENYUAN_SEARCH_HOST", QByteArray::fromStdString(server.host()));
    window.findChild<QLineEdit*>(QStringLiteral("搜索编辑框"))->setText(QStringLiteral("问渊无此题"));
    QElapsedTimer t;
    t.start();
    window.shell().RunSearch(wy::kEnterKey);
    // The engine's view is made when the address arrives; its type is found
    // by name, so this program does not load the engine before it is used.
    std::unique_ptr<QSignalSpy> loaded;
    while (!(loaded && !loaded->isEmpty()) && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (loaded) continue;
        for (QObject* child : window.findChildren<QObject*>()) {
            if (child->inherits("QWebEngineView")) loaded = std::make_unique<QSignalSpy>(child, SIGNAL(loadFinished(bool)));
        }
    }
    return loaded && !loaded->isEmpty() ? static_cast<double>(t.nsecsElapsed()) / 1e6 : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median time in ms of a search typed into the box and run with Enter.
double SearchMs(wy::MainWindow& window, const QString& text, int runs) {
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("搜索编辑框"));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        box->setText(text);
        QElapsedTimer t;
        t.start();
        window.shell().RunSearch(wy::kEnterKey);
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    std::printf("  (%s: %s)\n", text.toUtf8().constData(),
                window.findChild<QLineEdit*>(QStringLiteral("信息4"))->text().toUtf8().constData());
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    if (wy::os::RunningAsAdministrator()) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_bench BANK_FILE WORK_DIR\n");
        return 2;
    }
    QString bankFile = QString::fromLocal8Bit(argv[1]);
    std::string workDir = wy::os::FromNativePath(argv[2]);

    wy::InitGlobals();
    {
        wy::MainWindow window(workDir);
        window.shell().StartUp();
        window.show();
        QCoreApplication::processEvents();
        PrintResident("after_startup");
        std::printf("search_builtin_chinese_ms %.3f\n", SearchMs(window, QStringLiteral("长江"), 51));
        std::printf("search_builtin_pinyin_ms %.3f\n", SearchMs(window, QStringLiteral("STBWS"), 51));

        // Append the large bank (添加题库), timing the whole handler: it runs
        // on the window's thread, so this is also the longest time the event
        // loop is blocked.
        wy::testing::SetNextOpenFileName(bankFile);
        QElapsedTimer t;
        t.start();
        window.shell().AppendBank();
        std::printf("load_large_bank_ms %lld\n", t.elapsed());
        std::printf("large_bank_lines %zu\n", wy::Globals().Bank.size());
        PrintResident("large_bank");

        std::printf("search_large_chinese_ms %.1f\n", SearchMs(window, QStringLiteral("长江"), 7));
        std::printf("search_large_pinyin_ms %.1f\n", SearchMs(window, QStringLiteral("SJ"), 7));

        t.restart();
        window.shell().SaveBank();
        std::printf("save_large_bank_ms %lld\n", t.elapsed());

        t.restart();
        window.shell().StartRemoveDuplicates();
        while (window.shell().removalRunning() && t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        std::printf("dedup_large_bank_ms %lld\n", t.elapsed());
        std::printf("large_bank_lines_after_dedup %zu\n", wy::Globals().Bank.size());

        std::printf("first_web_search_ms %.0f\n", WebSearchMs(window));
        PrintResident("after_web_search");
    }
    wy::FreeGlobals();
    return 0;
}
