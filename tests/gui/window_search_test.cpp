// Searching in the window: the hit list, the answer in the caption, the web
// search when nothing matches, and the batch check.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

#include "app/qt/controls.h"
#include "app/qt/dialogs.h"
#include "gui_main.h"
#include "http_test_server.h"
#include "window_fixture.h"

using wy::Globals;
namespace seam = wy::testing;

namespace {

// Whether a library is mapped into this process.
bool Loaded(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

}  // namespace

class WindowSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;
    HttpTestServer web;

    // Small banks so that the expected lists are short.
    void useBanks(const std::string& mainText, const std::string& customText) {
        seam::SetNextOpenFileName(f->writeFile("main.txt", mainText));
        f->click("更换题库按钮");
        seam::SetNextOpenFileName(f->writeFile("custom.txt", customText));
        f->click("自定题库按钮");
    }

private slots:
    void initTestCase() { qputenv("WENYUAN_SEARCH_HOST", web.host()); }
    void init() {
        f = std::make_unique<WindowFixture>();
        useBanks(G("泸定桥在我国哪个省境内?【四川】\r\n纳米(NM)作单位,1NM等于?【10的负9次方】\r\n"
                   "\"菩提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【六祖坛经】\r\n"
                   "\"四羊方尊\"是哪个朝代的文物?【商】(正确)\r\n\"有板有眼\"的\"板\"是我国传统音乐节奏中的:强拍】\r\n"),
                 G("泸定桥在我国哪个省境内?【四川】\r\n\"善提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【明澈】"));
    }
    void cleanup() { f.reset(); }

    // The engine stays loaded once it is, so this comes before every other
    // web search of this program. The text recogniser is not loaded either
    // until the tools menu asks for it.
    void theBrowserEngineIsLoadedOnlyForTheFirstWebSearch() {
        f->search(QStringLiteral("泸定桥"));
        QVERIFY(!Loaded("libQt6WebEngineCore"));
        QVERIFY(!Loaded("libtesseract"));
        f->search(QStringLiteral("成都"));
        QTRY_VERIFY_WITH_TIMEOUT(web.received("GET /baidu?word=%B3%C9%B6%BC HTTP/1.1"), 20000);
        QVERIFY(Loaded("libQt6WebEngineCore"));
    }

    void aPastedLineBreakDoesNotSpoilTheSearch() {
        QApplication::clipboard()->setText(QStringLiteral("泸定桥\r\n第二行"));
        f->box("搜索编辑框")->clear();
        f->box("搜索编辑框")->setFocus();
        QTest::keyClick(f->box("搜索编辑框"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f->text("搜索编辑框"), QStringLiteral("泸定桥"));
        QTest::keyClick(f->box("搜索编辑框"), Qt::Key_Return);
        QCOMPARE(f->model()->count(), 2);
    }

    void keysOtherThanEnterChangeNothing() {
        f->search(QStringLiteral("泸定桥"));
        f->box("搜索编辑框")->setText(QStringLiteral("ａｂ"));
        QTest::keyClick(f->box("搜索编辑框"), Qt::Key_End);
        QTest::keyClick(f->box("搜索编辑框"), Qt::Key_Space);
        QTest::keyClick(f->box("搜索编辑框"), Qt::Key_Escape);
        QCOMPARE(f->model()->count(), 2);
        QCOMPARE(f->text("搜索编辑框"), QStringLiteral("ａｂ "));
    }

    void selectingAnItemShowsItsAnswerAndCopiesIt() {
        struct Case {
            QString search;
            int row;
            QString caption;
        } cases[] = {
            {QStringLiteral("泸定桥"), 0, QStringLiteral("答案:四川")},
            {QStringLiteral("四羊方尊"), 0, QStringLiteral("答案:商")},
            {QStringLiteral("有板有眼"), 0, QStringLiteral("答案:\"有板有眼\"的\"板\"是我国传统音乐节奏中的:强拍")},
        };
        for (const auto& c : cases) {
            f->search(c.search);
            f->selectRow(c.row);
            QCOMPARE(f->window->windowTitle(), c.caption);
            QCOMPARE(f->text("搜索编辑框"), f->items().at(c.row));
            QCOMPARE(f->box("搜索编辑框")->cursorPosition(), f->text("搜索编辑框").size());
            QVERIFY(!f->box("搜索编辑框")->hasSelectedText());
        }
        f->search(QStringLiteral("泸定桥"));
        QCOMPARE(f->window->windowTitle(), QStringLiteral("[发布于砚舟软件站]问渊[纯人工核对录入]"));

        useBanks(G("只有开头【没有结尾\r\n没有标记的行\r\n【】空答案\r\n"), G("无关【无】"));
        for (int row = 0; row < 3; ++row) {
            f->search("");
            f->selectRow(row);
            QCOMPARE(f->window->windowTitle(), QStringLiteral("答案:"));
        }
    }

    void aTextThatIsNotGbkSurvivesSelectionByteForByte() {
        std::string odd = "\xFF\x41" + G("奇怪【答】");
        useBanks(odd + "\r\n", G("无关【无】"));
        f->search("");
        f->selectRow(0);
        QCOMPARE(f->control<wy::SearchBox>("搜索编辑框")->gbk(), odd);
    }

    void nothingFoundSendsTheBrowserToTheWebSearch() {
        f->search(QStringLiteral("成都"));
        QCOMPARE(f->model()->count(), 0);
        QCOMPARE(f->text("信息4"), QStringLiteral("共0个"));
        QVERIFY(!f->listOnTop());
        QTRY_VERIFY_WITH_TIMEOUT(web.received("GET /baidu?word=%B3%C9%B6%BC HTTP/1.1"), 20000);
    }

    void theSearchAddressReachesTheServerAsWritten() {
        // Letters and digits too stay percent-encoded, byte for byte.
        f->search(QStringLiteral("ABC123"));
        QTRY_VERIFY_WITH_TIMEOUT(web.received("GET /baidu?word=%41%42%43%31%32%33 HTTP/1.1"), 20000);
    }

    void theTaggedItemSearchesForItselfAndFallsThroughToTheWeb() {
        f->search(QStringLiteral("泸定桥"));
        f->selectRow(0);
        QTest::keyClick(f->box("搜索编辑框"), Qt::Key_Return);
        QCOMPARE(f->model()->count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(web.receivedStartingWith("GET /baidu?word=%28%D7%D4%B6%A8%D2%E5%29%E3%F2"), 20000);
        f->search(QStringLiteral("泸定桥在我国哪个省境内?【四川】"));
        QCOMPARE(f->model()->count(), 2);
        QVERIFY(f->listOnTop());
    }

    void aPageThatOpensANewWindowStaysInTheBrowser() {
        web.page = "<html><body style='margin:0'><a id='l' href='/landed' target='_blank' style='display:block;"
                   "width:400px;height:200px'>open</a></body></html>";
        f->search(QStringLiteral("成都"));
        QWidget* view = nullptr;
        auto findView = [&] {
            for (QWidget* child : f->window->findChildren<QWidget*>()) {
                if (child->inherits("QWebEngineView")) view = child;
            }
            return view != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findView(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(web.received("GET /baidu?word=%B3%C9%B6%BC HTTP/1.1"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(view->property("url").toUrl().toString().contains("baidu"), 20000);
        QTest::qWait(500);
        QWidget* surface = view->focusProxy();
        QVERIFY(surface);
        int windowsBefore = QApplication::topLevelWidgets().size();
        QTest::mouseMove(surface, QPoint(100, 50));
        QTest::qWait(300);
        QTest::mouseMove(surface, QPoint(110, 60));
        QTest::qWait(300);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(110, 60));
        QTRY_VERIFY_WITH_TIMEOUT(web.received("GET /landed HTTP/1.1"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(view->property("url").toUrl().path() == "/landed", 20000);
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    }
};

WENYUAN_GUI_TEST_MAIN(WindowSearchTest)
#include "window_search_test.moc"
