// The tools on the picture box in the real window: its menu, the two
// toggles across a restart, and clipboard watching with the real clipboard.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWindow>

#include "gui_main.h"
#include "text/gbk_unicode.h"
#include "ui_driver.h"
#include "window_fixture.h"

class WindowToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    // Right-clicks the picture box and chooses the item ("" dismisses).
    std::shared_ptr<MenuSeen> tools(const QString& item) {
        auto seen = std::make_shared<MenuSeen>();
        ChooseMenuItem(item, seen);
        QWidget* picture = f->control("图片框1");
        QCursor::setPos(picture->mapToGlobal(QPoint(15, 15)));
        QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(15, 15));
        return seen;
    }
    bool onTop() const { return f->window->windowHandle()->flags() & Qt::WindowStaysOnTopHint; }

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    void aRightClickOnThePictureOpensTheToolsMenu() {
        QCOMPARE(f->control("图片框1")->toolTip(), QStringLiteral("右键: 工具"));
        auto seen = tools({});
        QCOMPARE(seen->name, QStringLiteral("工具菜单"));
        QCOMPARE(seen->items, (QStringList{"监视剪贴板", "截屏识别", "窗口置顶"}));
        QCOMPARE(seen->checkable, (QStringList{"监视剪贴板", "窗口置顶"}));
        QVERIFY(seen->checked.isEmpty());
        QCOMPARE(seen->position, QCursor::pos() + QPoint(3, 3));
        QVERIFY(!onTop());
        QVERIFY(!f->hasFile("搜索器配置.ini"));
    }

    void theTogglesSurviveARestart() {
        tools(QStringLiteral("窗口置顶"));
        QVERIFY(onTop());
        QVERIFY(f->window->isVisible());
        tools(QStringLiteral("监视剪贴板"));
        QCOMPARE(QString::fromStdString(wy::GbkToUtf8(f->file("搜索器配置.ini"))),
                 QStringLiteral("[问渊扩展]\r\n窗口置顶=1\r\n监视剪贴板=1\r\n"));

        f->restart();
        QVERIFY(onTop());
        QCOMPARE(tools({})->checked, (QStringList{"监视剪贴板", "窗口置顶"}));
        QApplication::clipboard()->setText(QStringLiteral("泸定桥在我国哪个省境内"));
        QTRY_COMPARE_WITH_TIMEOUT(f->model()->count(), 2, 1000);  // watching again

        tools(QStringLiteral("窗口置顶"));
        QVERIFY(!onTop());
        f->restart();
        QVERIFY(!onTop());
        QCOMPARE(tools({})->checked, QStringList{"监视剪贴板"});
    }

    void copiedTextIsSearchedButNotTheWindowsOwnCopy() {
        QApplication::clipboard()->setText(QStringLiteral("长江是我国第一长河"));
        QTest::qWait(200);
        QCOMPARE(f->model()->count(), 3399);  // not watching yet

        tools(QStringLiteral("监视剪贴板"));
        // A question as a quiz page gives it: options, full-width marks, a line break.
        QApplication::clipboard()->setText(QStringLiteral("泸定桥在我国哪个省境内？\nA.四川  B.云南"));
        QTRY_COMPARE_WITH_TIMEOUT(f->items(), (QStringList{"(近似)(自定义)泸定桥在我国哪个省境内?【四川】",
                                                           "(近似)泸定桥在我国哪个省境内?【四川】"}),
                                  1000);
        QCOMPARE(f->text("搜索编辑框"), QStringLiteral("泸定桥在我国哪个省境内?A.四川B.云南"));

        f->selectRow(1);
        QCOMPARE(f->window->windowTitle(), QStringLiteral("答案:四川"));
        QLineEdit* box = f->box("搜索编辑框");
        f->window->activateWindow();  // the user comes back to the window
        QTRY_COMPARE(QApplication::activeWindow(), f->window.get());
        box->setFocus();
        box->selectAll();
        ChooseMenuItem(QStringLiteral("复制选中"));
        QTest::mouseClick(box, Qt::RightButton);
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("(近似)泸定桥在我国哪个省境内?【四川】"));
        QTest::qWait(200);
        // A search would have put the title back.
        QCOMPARE(f->window->windowTitle(), QStringLiteral("答案:四川"));

        tools(QStringLiteral("监视剪贴板"));  // off again
        QApplication::clipboard()->setText(QStringLiteral("长江"));
        QTest::qWait(200);
        QCOMPARE(f->window->windowTitle(), QStringLiteral("答案:四川"));
    }
};

WENYUAN_GUI_TEST_MAIN(WindowToolsTest)
#include "window_tools_test.moc"
