// The Qt window after start-up: its controls, focus, menus, message box.
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QTest>

#include "gui_main.h"
#include "text/gbk_text.h"
#include "ui_driver.h"
#include "window_fixture.h"

using wy::Globals;

class WindowControlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    static bool IsOutcome(const QString& text, const QString& prefix) {
        return QRegularExpression("^" + prefix + "[1-9][0-9][0-9]$").match(text).hasMatch();
    }

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    void startUpShowsTheBuiltInBanks() {
        QCOMPARE(f->window->windowTitle(), QStringLiteral("[发布于砚舟软件站]问渊[纯人工核对录入]"));
        QCOMPARE(Globals().Bank.size(), 3399u);
        QCOMPARE(f->model()->count(), 3399);
        QCOMPARE(f->text("信息3"), QStringLiteral("3399"));
        QCOMPARE(f->text("信息4"), QStringLiteral("共3399个"));
        QVERIFY(IsOutcome(f->text("信息5"), "操作成功"));
        QCOMPARE(f->text("信息2"), QStringLiteral("938"));
        QCOMPARE(Globals().CustomBank.size(), 938u);
        QCOMPARE(f->text("信息1"), QStringLiteral("0/0"));
        QVERIFY(f->listOnTop());
        QVERIFY(f->box("搜索编辑框")->isEnabled());
        QTRY_VERIFY(f->box("搜索编辑框")->hasFocus());
        QVERIFY(!f->hasFile("搜索器配置.ini"));
        QVERIFY(f->list()->selectionModel()->selectedIndexes().isEmpty());
    }

    void controlsStandWhereTheyBelong() {
        QCOMPARE(f->control("搜索编辑框")->geometry(), QRect(30, 1, 400, 30));
        QCOMPARE(f->control("列表框")->geometry(), QRect(0, 32, 500, 280));
        QCOMPARE(f->control("超文本浏览框")->geometry(), QRect(0, 34, 500, 280));
        QCOMPARE(f->control("信息5")->geometry(), QRect(4, 17, 132, 24));
        QCOMPARE(f->control("保存现题库按钮")->geometry(), QRect(4, 41, 132, 24));
        QVERIFY(f->box("信息4")->isReadOnly());
        QVERIFY(!(f->window->windowFlags() & Qt::WindowMaximizeButtonHint));
        f->window->resize(900, 600);
        QCOMPARE(f->control("列表框")->geometry(), QRect(0, 32, 500, 280));
    }

    void tabAlwaysLeadsToTheSearchBoxAndEscDoesNotClose() {
        for (const char* from : {"列表框", "更换题库按钮", "信息5", "搜索编辑框"}) {
            f->control(from)->setFocus();
            QTest::keyClick(f->control(from), Qt::Key_Tab);
            QVERIFY2(f->box("搜索编辑框")->hasFocus(), from);
            QTest::keyClick(f->control(from), Qt::Key_Backtab);
            QVERIFY2(f->box("搜索编辑框")->hasFocus(), from);
        }
        QTest::keyClick(f->list(), Qt::Key_Escape);
        QTest::keyClick(f->box("搜索编辑框"), Qt::Key_Escape);
        QVERIFY(f->window->isVisible());
    }

    void rightClickOnTheListNormalisesTheSearchBoxEvenWhenDismissed() {
        f->selectRow(1);
        f->box("搜索编辑框")->setText(QStringLiteral("  ａｂｃ？ "));
        auto seen = std::make_shared<MenuSeen>();
        ChooseMenuItem({}, seen);  // dismissed
        QPoint at = f->list()->visualRect(f->model()->index(4)).center();
        QCursor::setPos(f->list()->viewport()->mapToGlobal(at));
        QTest::mouseClick(f->list()->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(f->text("搜索编辑框"), QStringLiteral("ABC?"));
        QCOMPARE(f->list()->currentIndex().row(), 1);  // the selection stays
        QCOMPARE(seen->items, (QStringList{"记录题目", "修改题目", "添加题库", "删除重复", "删除题目"}));
        QCOMPARE(seen->position, QCursor::pos() + QPoint(3, 3));
    }

    void doubleClickClearsTheSearchBox() {
        QTest::mouseDClick(f->box("搜索编辑框"), Qt::LeftButton);
        QCOMPARE(f->text("搜索编辑框"), QString());
    }

    void copyAndPasteGoToTheFocusedControl() {
        QLineEdit* box = f->box("搜索编辑框");
        box->setText(QStringLiteral("善提本无树"));
        box->setFocus();
        box->setSelection(0, 2);
        ChooseMenuItem(QStringLiteral("复制选中"));
        QTest::mouseClick(box, Qt::RightButton);
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("善提"));
        box->setCursorPosition(box->text().size());
        ChooseMenuItem(QStringLiteral("粘贴内容"));
        QTest::mouseClick(box, Qt::RightButton);
        QTRY_COMPARE(box->text(), QStringLiteral("善提本无树善提"));
    }

    void usageMessageGivesTheExample() {
        auto seen = std::make_shared<BoxSeen>();
        CloseMessageBox(seen);
        f->click("说明按钮");
        QVERIFY(seen->title.startsWith(QStringLiteral("作者及软件更新:扣扣")));
        QVERIFY(seen->text.startsWith(QStringLiteral("软件使用说明:")));
        QVERIFY(seen->text.contains(QStringLiteral("首拼\"STBWS\"即(善s提t本b无w树s)可得到答案.\r\n")));
        QVERIFY(seen->onTop);
    }
};

WENYUAN_GUI_TEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
