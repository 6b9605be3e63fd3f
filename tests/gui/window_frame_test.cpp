// The window under a window manager that adds a frame and a title bar: the
// outer size, frame included, is 655 x 350.
#include <QTest>
#include <QWindow>

#include "gui_main.h"
#include "window_fixture.h"

class WindowFrameTest : public QObject {
    Q_OBJECT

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
};

WENYUAN_GUI_TEST_MAIN(WindowFrameTest)
#include "window_frame_test.moc"
