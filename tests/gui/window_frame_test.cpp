// The window on an X display with a window manager that adds a frame and a
// title bar: the outer size, frame included, is 655 x 350; keep-on-top as the
// window manager sees it; and text copied in another program, searched
// without the keyboard leaving that program.
#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "gui_main.h"
#include "ui_driver.h"
#include "window_fixture.h"

namespace {

// What xprop says of a window (or of the root window for id 0).
QString Xprop(WId id, const char* property) {
    QProcess xprop;
    QStringList args = id ? QStringList{QStringLiteral("-id"), QString::number(id)} : QStringList{QStringLiteral("-root")};
    xprop.start(QStringLiteral("xprop"), args << QString::fromLatin1(property));
    xprop.waitForFinished();
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

}  // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT

    static void tools(WindowFixture& f, const QString& item) {
        ChooseMenuItem(item);
        QTest::mouseClick(f.control("图片框1"), Qt::RightButton, {}, QPoint(15, 15));
    }

private slots:
    void theOuterSizeIncludesTheFrame() {
        WindowFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.window->windowHandle()->frameMargins().top() > 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.window->frameGeometry().size(), QSize(655, 350), 5000);
        QCOMPARE(f.control("列表框")->geometry(), QRect(0, 32, 500, 280));

        f.window->resize(800, 500);  // a size the user drags stays
        QTRY_COMPARE(f.window->size(), QSize(800, 500));
        QTest::qWait(200);
        QCOMPARE(f.window->size(), QSize(800, 500));
    }

    void keepOnTopReachesTheWindowManager() {
        WindowFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.window->windowHandle()->frameMargins().top() > 0, 5000);
        QVERIFY(!Xprop(f.window->winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        tools(f, QStringLiteral("窗口置顶"));
        QTRY_VERIFY(Xprop(f.window->winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        QVERIFY(f.window->isVisible());
        tools(f, QStringLiteral("窗口置顶"));
        QTRY_VERIFY(!Xprop(f.window->winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    }

    void textCopiedInAnotherProgramIsSearchedWithoutTakingTheKeyboard() {
        WindowFixture f;
        tools(f, QStringLiteral("监视剪贴板"));
        // The program the user is in: a window with the keyboard, over ours.
        QLineEdit other;
        other.setWindowTitle(QStringLiteral("other"));
        other.setGeometry(f.window->geometry().adjusted(40, 40, 40, 40));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QPoint inside = other.mapToGlobal(other.rect().center());
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(inside.x()),
                                                     QString::number(inside.y()), QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(other.hasFocus(), 5000);

        // Another process puts a question on the clipboard.
        QProcess copier;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WENYUAN_TEST_COPY"), QStringLiteral("泸定桥在我国哪个省境内？ A.四川 B.云南"));
        copier.setProcessEnvironment(env);
        copier.start(QCoreApplication::applicationFilePath(), {});
        QTRY_COMPARE_WITH_TIMEOUT(f.items().value(0), QStringLiteral("(近似)(自定义)泸定桥在我国哪个省境内?【四川】"), 3000);
        QVERIFY(other.hasFocus());
        QCOMPARE(QApplication::activeWindow(), &other);
        // Our window now stands above the other one.
        QTRY_VERIFY(Xprop(0, "_NET_CLIENT_LIST_STACKING").trimmed().endsWith(QString::number(f.window->winId(), 16)));
        copier.kill();
        copier.waitForFinished();
    }
};

int main(int argc, char** argv) {
    // Started by the test as the other program: owns the clipboard a while.
    if (qEnvironmentVariableIsSet("WENYUAN_TEST_COPY")) {
        QGuiApplication app(argc, argv);
        QGuiApplication::clipboard()->setText(qEnvironmentVariable("WENYUAN_TEST_COPY"));
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return RunGuiTests<WindowFrameTest>(argc, argv);
}
#include "window_frame_test.moc"
