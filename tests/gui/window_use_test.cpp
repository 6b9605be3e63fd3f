// The window driven as a user drives it: real popup menus chosen by keys,
// real list selection, the toolkit's own file dialog typed into, and
// start-up with a configuration file that cannot be read.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>

#include "app/qt/dialogs.h"
#include "gui_main.h"
#include "ui_driver.h"
#include "window_fixture.h"

using wy::Globals;
namespace seam = wy::testing;
namespace fs = std::filesystem;

class WindowUseTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    const std::string britannica = G("世界上最早的百科全书是?【永乐大典】(不列颠百科全书更晚)");
    const std::string luding = G("泸定桥在我国哪个省境内?【四川】");

    void useBank(const std::string& text) {
        seam::SetNextOpenFileName(f->writeFile("bank.txt", text));
        f->click("更换题库按钮");
    }
    void listMenu(const char* item) {
        ChooseMenuItem(QString::fromUtf8(item));
        QTest::mouseClick(f->list()->viewport(), Qt::RightButton);
    }
    void searchBoxMenu(const char* item) {
        ChooseMenuItem(QString::fromUtf8(item));
        QTest::mouseClick(f->box("搜索编辑框"), Qt::RightButton);
    }
    bool isOutcome(const char* name, const char* prefix) const {
        return QRegularExpression("^" + QString::fromUtf8(prefix) + "[1-9][0-9][0-9]$").match(f->text(name)).hasMatch();
    }
    std::vector<std::string> bank() const { return Globals().Bank.lines().toVector(); }
    int selectedCount() const { return static_cast<int>(f->list()->selectionModel()->selectedIndexes().size()); }
    // Nothing selected: the list reports none, and a modification is refused.
    void expectNothingSelected(const char* after) {
        QVERIFY2(selectedCount() == 0, after);
        QVERIFY2(!f->list()->currentIndex().isValid(), after);
        auto before = bank();
        f->box("搜索编辑框")->setText(QStringLiteral("改成这个【答】"));
        listMenu("修改题目");
        QVERIFY2(isOutcome("信息5", "禁止修改"), after);
        QVERIFY2(bank() == before, after);
    }

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    void everyMenuChoiceRunsItsHandlerOnce() {
        useBank(britannica + "\r\n" + luding + "\r\n" + luding + "\r\n");

        QApplication::clipboard()->setText(QStringLiteral("粘"));
        QLineEdit* box = f->box("搜索编辑框");
        box->clear();
        box->setFocus();
        searchBoxMenu("粘贴内容");
        QTRY_COMPARE(box->text(), QStringLiteral("粘"));
        QTest::qWait(100);
        QCOMPARE(box->text(), QStringLiteral("粘"));

        f->search(QStringLiteral("泸定桥"));
        f->selectRow(1);
        listMenu("记录题目");
        QVERIFY(isOutcome("信息5", "成功添加"));
        QCOMPARE(f->file("记录添加的题目.txt"), luding + "\r\n");

        f->box("搜索编辑框")->setText(QStringLiteral("新的题目【答】"));
        searchBoxMenu("添加题目");
        QVERIFY(isOutcome("信息5", "操作成功"));
        QCOMPARE(bank().size(), 4u);

        // The 泸定桥 line becomes 永乐大典, which line 1 contains: a second
        // run would delete line 1 and append the text again.
        f->search(QStringLiteral("泸定桥"));
        f->selectRow(1);
        f->box("搜索编辑框")->setText(QStringLiteral("永乐大典"));
        listMenu("修改题目");
        QVERIFY(isOutcome("信息5", "成功修改"));
        QCOMPARE(bank(), (std::vector<std::string>{britannica, luding, G("新的题目【答】"), G("永乐大典")}));

        f->search(QStringLiteral("泸定桥"));  // the line is in the bank once more: one deletion takes one
        f->selectRow(1);
        listMenu("删除题目");
        QCOMPARE(bank(), (std::vector<std::string>{britannica, G("新的题目【答】"), G("永乐大典")}));
        QCOMPARE(f->file("修改过的题库.txt"), britannica + "\r\n" + G("新的题目【答】\r\n永乐大典\r\n"));

        listMenu("删除重复");
        QVERIFY(f->window->shell().removalRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!f->window->shell().removalRunning(), 10000);
        QVERIFY(isOutcome("信息5", "操作成功"));

        auto dialogs = std::make_shared<int>(0);
        WhenShown<QFileDialog>([dialogs](QFileDialog* d) {
            ++*dialogs;
            d->reject();
        });
        listMenu("添加题库");  // cancelled: the built-in bank is appended, once
        QCOMPARE(*dialogs, 1);
        QCOMPARE(bank().size(), 3u + 3399u);

    }

    void noItemIsSelectedAfterARemovalOrRefill() {
        useBank(G("一【1】\r\n二【2】\r\n三【3】\r\n四【4】\r\n"));
        f->search("");
        f->selectRow(1);
        listMenu("删除题目");
        QCOMPARE(f->items(), (QStringList{"一【1】", "三【3】", "四【4】"}));
        expectNothingSelected("a deletion by the menu");

        f->search("");
        QRect r = f->list()->visualRect(f->model()->index(0));
        QTest::mouseDClick(f->list()->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(f->items(), (QStringList{"三【3】", "四【4】"}));
        expectNothingSelected("a deletion by double click");

        f->search("");
        f->selectRow(1);  // the last row: the view would select the one above
        listMenu("删除题目");
        expectNothingSelected("deleting the last row");

        f->search("");
        f->selectRow(0);
        f->search(QStringLiteral("三"));
        expectNothingSelected("a search");

        f->selectRow(0);
        useBank(G("五【5】\r\n六【6】\r\n"));
        expectNothingSelected("loading a bank");

        f->search("");
        f->selectRow(0);
        listMenu("删除重复");
        QTRY_VERIFY_WITH_TIMEOUT(!f->window->shell().removalRunning(), 10000);
        expectNothingSelected("duplicate removal");
    }

    void theOpenDialogHandsOnWhateverNameIsConfirmed() {
        auto preset = std::make_shared<QString>();
        AnswerFileDialog(f->writeFile("five.txt", G("一【1】\r\n二【2】\r\n三【3】\r\n四【4】\r\n五【5】\r\n")), preset);
        f->click("更换题库按钮");
        QCOMPARE(*preset, QStringLiteral("取消为载入默认题库"));
        QCOMPARE(f->text("信息3"), QStringLiteral("5"));

        AnswerFileDialog(QStringLiteral("没有这个文件.txt"));  // a typed name that does not exist
        f->click("更换题库按钮");
        QCOMPARE(f->text("信息3"), QStringLiteral("3399"));

        AnswerFileDialog(f->writeFile("five.txt", G("一【1】\r\n")));
        f->click("更换题库按钮");
        AnswerFileDialog(QStringLiteral("取消为载入默认题库"));  // the preset itself, confirmed
        f->click("更换题库按钮");
        QCOMPARE(f->text("信息3"), QStringLiteral("3399"));

        AnswerFileDialog(f->writeFile("custom.txt", G("自定【答】")));
        f->click("自定题库按钮");
        QCOMPARE(f->text("信息2"), QStringLiteral("1"));
        AnswerFileDialog(QStringLiteral("也没有.txt"));
        f->click("自定题库按钮");
        QCOMPARE(f->text("信息2"), QStringLiteral("938"));
        QCOMPARE(f->file("搜索器配置.ini"), G("[搜索器配置]\r\n自定题库配置=\r\n"));

        AnswerFileDialog(f->writeFile("batch.txt", G("泸定桥\r\n纳米\r\n")));
        f->click("核对文本按钮");
        QCOMPARE(f->text("信息1"), QStringLiteral("0/2"));
        AnswerFileDialog({});  // cancelled: an empty list
        f->click("核对文本按钮");
        QCOMPARE(Globals().BatchCheck.list.size(), 0u);
    }

    void closingTheWindowStopsARunningRemoval() {
        wy::TextArray big;
        const std::string head = G("第"), tail = G("题【答】");
        for (int i = 0; i < 1000000; ++i) big.add(head + std::to_string(i % 700000) + tail);
        Globals().Bank.assign(big);
        listMenu("删除重复");
        QVERIFY(f->window->shell().removalRunning());
        QElapsedTimer t;
        t.start();
        f->window->close();
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(Globals().Bank.size(), 1000000u);
        f.reset();  // destroying the window and the shared state after that is clean
    }

    void aConfigurationFileThatCannotBeReadGivesTheBuiltInCustomBank() {
        const fs::path ini = f->dir->path() / "搜索器配置.ini";
        const std::string pointsElsewhere = G("[搜索器配置]\r\n自定题库配置=") + f->dir->gbk("custom.txt") + "\r\n";
        f->writeFile("custom.txt", G("自定【答】"));
        struct Case {
            const char* what;
            std::function<void()> make;
            std::function<bool()> untouched;  // after 自定题库按钮 has written the empty value
        } cases[] = {
            {"a directory", [&] { fs::create_directory(ini); }, [&] { return fs::is_directory(ini); }},
            {"a FIFO", [&] { ::mkfifo(ini.c_str(), 0644); }, [&] { return fs::is_fifo(ini); }},
            {"a file without any permission",
             [&] {
                 f->writeFile("搜索器配置.ini", pointsElsewhere);
                 fs::permissions(ini, fs::perms::none);
             },
             [&] { return f->file("搜索器配置.ini") == pointsElsewhere; }},
            {"a 1 MB binary file", [&] { f->writeFile("搜索器配置.ini", std::string(1 << 20, '\xFF') + '\0'); },
             [&] { return fs::is_regular_file(ini); }},
        };
        for (const auto& c : cases) {
            fs::remove_all(ini);
            c.make();
            f->restart();
            bool noPermission = fs::status(ini).permissions() == fs::perms::none;
            // Root reads a file without permissions all the same.
            QString expected = noPermission && wy::os::RunningAsAdministrator() ? QStringLiteral("1") : QStringLiteral("938");
            QVERIFY2(f->text("信息2") == expected, c.what);
            seam::SetNextOpenFileName(std::nullopt);
            f->click("自定题库按钮");
            QVERIFY2(f->text("信息2") == QStringLiteral("938"), c.what);
            QVERIFY2(c.untouched(), c.what);
        }
    }
};

WENYUAN_GUI_TEST_MAIN(WindowUseTest)
#include "window_use_test.moc"
