// The window's behaviour with a fake window: start-up, the status texts,
// loading, search and answers, the batch check, editing, recording and
// duplicate removal, each through the handlers the controls' events run.
#include "app/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "app/shared_state.h"
#include "fake_window.h"
#include "support/gbk.h"
#include "support/env.h"
#include "support/temp_dir.h"
#include "bank/question_line.h"
#include "text/files.h"
#include "text/os.h"

using namespace wy;
namespace fs = std::filesystem;

namespace {

// Each test runs in a fresh temporary directory that also serves as the program directory, with a
// Shell over a FakeWindow already started, so a test only primes answers, calls handlers and reads
// the fake's fields and the files written.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Relative file names then land in the temporary directory; the start-up test counts its
        // entries and expects only the tmp folder made on the next line.
        fs::current_path(dir.path());  // the program runs in its own directory
        fs::create_directory(dir.path() / "tmp");
        // Duplicate removal keeps its tables under TMPDIR; later tests check this folder is empty
        // afterwards, and one points TMPDIR at a missing folder to make removal fail.
        SetEnv("TMPDIR", (dir.path() / "tmp"));
        SetEnv("WENYUAN_SEARCH_HOST", "127.0.0.1:9");
        start();
    }
    void TearDown() override {
        // The shell goes first so it is destroyed while the globals it works on still exist;
        // restart keeps the same order.
        shell.reset();
        FreeGlobals();
        UnsetEnv("TMPDIR");
        UnsetEnv("WENYUAN_SEARCH_HOST");
        // Moves out of the temporary directory before dir, a member, is destroyed after TearDown.
        fs::current_path(fs::temp_directory_path());
    }

    // InitGlobals must come before the Shell, whose StartUp fills the globals and the window; a
    // new FakeWindow each time means primed answers and records start empty.
    void start() {
        InitGlobals();
        w = std::make_unique<FakeWindow>();
        shell = std::make_unique<Shell>(*w, programDirectory);
        shell->StartUp();
    }
    // Closes the window and starts the program again in the same directory.
    void restart() {
        // The same directory and files stay, so whatever a run saved (configuration, new-entry
        // files) is read again by the next StartUp.
        shell.reset();
        FreeGlobals();
        start();
    }

    std::string box(EditBox b) const { return w->Text(b); }
    // A status text matches when it is exactly the prefix plus three digits from 100 to 999: for a
    // 12-byte prefix the text must be 15 bytes long, so prefix+"123" matches while prefix+"012" or
    // prefix+"1234" do not.
    bool isOutcome(EditBox b, std::string_view utf8Prefix) const {
        std::string prefix = G(utf8Prefix), text = box(b);
        return text.size() == prefix.size() + 3 && text.compare(0, prefix.size(), prefix) == 0 &&
               std::regex_match(text.substr(prefix.size()), std::regex("[1-9][0-9][0-9]"));
    }
    // Stores the bytes and returns the name through dir.gbk, the form a file dialog answer takes
    // when the shell opens it.
    std::string write(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return dir.gbk(name);
    }
    // Each primed name is consumed by the AskFileName call inside ReplaceBank or ChooseCustomBank;
    // an empty customText leaves the custom bank as it was.
    void useBanks(const std::string& mainText, const std::string& customText = {}) {
        w->fileNames.push_back(write("main.txt", mainText));
        shell->ReplaceBank();
        if (customText.empty()) return;
        w->fileNames.push_back(write("custom.txt", customText));
        shell->ChooseCustomBank();
    }
    // RunSearch is passed kEnterKey because only Enter starts a search; other keys leave list and
    // box untouched.
    void search(std::string_view utf8) {
        w->SetText(EditBox::Search, G(utf8));
        shell->RunSearch(kEnterKey);
    }
    // Selects an item as a click does: the selection, then its handler.
    void select(int row) {
        // The fake never selects by itself, so the row must be set before ShowAnswer reads
        // SelectedIndex.
        w->selected = row;
        shell->ShowAnswer();
    }
    // The fake's PopUpMenu returns the index of the first menu item whose text equals the primed
    // choice, or -1 (dismissed) when nothing matches.
    void listMenu(std::string_view utf8Item) {
        w->menuChoices.push_back(G(utf8Item));
        shell->ShowListMenu();
    }
    std::vector<std::string> bank() const { return Globals().Bank.lines().toVector(); }
    // Compares the UTF-8 bytes of each file name against the literal prefix; rfind(…, 0) == 0 is a
    // starts-with test, so only names that begin with it count.
    std::vector<std::string> newEntryFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            std::u8string u8 = e.path().filename().u8string();
            std::string name(u8.begin(), u8.end());
            if (name.rfind("新录入题目", 0) == 0) names.push_back(name);
        }
        return names;
    }
    std::vector<std::string> gbkLines(std::initializer_list<const char*> utf8) const {
        std::vector<std::string> out;
        for (const char* line : utf8) out.push_back(G(line));
        return out;
    }

    TempDir dir;
    // Members initialise in declaration order, so dir exists before this reads it; the
    // read-only-folder test overwrites it before restarting.
    std::string programDirectory = dir.gbk();
    std::unique_ptr<FakeWindow> w;
    std::unique_ptr<Shell> shell;
};

// Start-up loads built-in banks of 3399 main and 938 custom lines, lists every main line, selects
// nothing and writes no file.
TEST_F(ShellTest, StartUpShowsTheBuiltInBanksAndWritesNothing) {
    EXPECT_EQ(w->caption, G("[发布于砚舟软件站]问渊[纯人工核对录入]"));
    EXPECT_EQ(Globals().Bank.size(), 3399u);
    EXPECT_EQ(w->items.size(), 3399u);
    EXPECT_EQ(box(EditBox::Info3), "3399");
    EXPECT_EQ(box(EditBox::Info4), G("共3399个"));
    EXPECT_TRUE(isOutcome(EditBox::Info5, "操作成功"));
    EXPECT_EQ(box(EditBox::Info2), "938");
    EXPECT_EQ(Globals().CustomBank.size(), 938u);
    EXPECT_EQ(w->top, Layer::ListBox);
    EXPECT_TRUE(w->enabled[EditBox::Search]);
    EXPECT_EQ(w->selected, -1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "only tmp/";
}

TEST_F(ShellTest, TheBusyStateDisablesTheSearchBoxUntilDone) {
    // Busy fills the three info boxes with the same text and disables search; Done enables it
    // again and puts the counts back.
    shell->ShowStatus(StatusMode::Busy);
    for (EditBox b : {EditBox::Info3, EditBox::Info4, EditBox::Info5}) EXPECT_EQ(box(b), G("处理中..."));
    EXPECT_FALSE(w->enabled[EditBox::Search]);
    shell->ShowStatus(StatusMode::Done);
    EXPECT_TRUE(w->enabled[EditBox::Search]);
    EXPECT_EQ(box(EditBox::Info3), "3399");
}

TEST_F(ShellTest, LoadingAppendsReplacesAndFallsBackToTheBuiltInBank) {
    const std::string five = write("five.txt", G("一【1】\r\n二【2】\r\n三【3】\r\n四【4】\r\n五【5】\r\n"));
    w->fileNames.push_back(five);
    // The list menu's "添加题库" item appends, asking with dialog kind 0, the preset name and the text
    // filter checked below.
    w->menuChoices.push_back(G("添加题库"));
    shell->ShowListMenu();
    ASSERT_EQ(w->dialogs.size(), 1u);
    EXPECT_EQ(w->dialogs[0].kind, 0);
    EXPECT_EQ(w->dialogs[0].fileName, G("取消为载入默认题库"));
    EXPECT_EQ(w->dialogs[0].filter, G("文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"));
    // 3399 built-in lines plus the 5 read; the list then shows only the 5 new lines, not the whole
    // bank.
    EXPECT_EQ(Globals().Bank.size(), 3404u);
    EXPECT_EQ(w->items, gbkLines({"一【1】", "二【2】", "三【3】", "四【4】", "五【5】"}));
    EXPECT_EQ(box(EditBox::Info3), "3404");

    w->fileNames.push_back(std::nullopt);  // cancelled: the built-in bank is appended again
    shell->AppendBank();
    // 3404 + 3399 = 6803, which the count box repeats.
    EXPECT_EQ(Globals().Bank.size(), 3404u + 3399u);
    EXPECT_EQ(box(EditBox::Info4), G("共6803个"));

    w->fileNames.push_back(five);
    shell->ReplaceBank();
    EXPECT_EQ(Globals().Bank.size(), 5u);
    // A name that cannot be opened falls back to the built-in bank, 3399 lines again.
    w->fileNames.push_back(dir.gbk("missing.txt"));
    shell->ReplaceBank();
    EXPECT_EQ(Globals().Bank.size(), 3399u);

    write("取消为载入默认题库", G("预设【文件】"));  // a cancel opens a file of the preset's name
    w->fileNames.push_back(std::nullopt);
    shell->ReplaceBank();
    EXPECT_EQ(w->items, gbkLines({"预设【文件】"}));
}

TEST_F(ShellTest, BankFilesAreNormalisedAndSplitLikeBankTexts) {
    // A quoted question, "=", and a quoted answer become question【answer】; full-width comma and
    // question mark turn ASCII and letters upper case; the blank line between stays as an empty
    // item.
    useBanks(G("\"五角大楼是美国哪个机构的代称?\"=\"国防部\"\r\n\r\nabc，？【d】"));
    EXPECT_EQ(w->items, gbkLines({"五角大楼是美国哪个机构的代称?【国防部】", "", "ABC,?【D】"}));

    // An empty file appends nothing, so the list shows nothing new while the bank keeps its 3
    // lines.
    w->fileNames.push_back(write("empty.txt", ""));
    shell->AppendBank();
    EXPECT_TRUE(w->items.empty());
    EXPECT_EQ(box(EditBox::Info3), "3");
    useBanks("");
    EXPECT_EQ(box(EditBox::Info3), "0");
    EXPECT_EQ(box(EditBox::Info4), G("共0个"));
}

TEST_F(ShellTest, TheChosenCustomBankIsRememberedAcrossARestart) {
    std::string ten;
    // Ten lines joined by CRLF with none after the last, so the count must be 10, not 11.
    for (int i = 0; i < 10; ++i) ten += G("自定题目，") + std::to_string(i) + G("【答】") + (i < 9 ? "\r\n" : "");
    std::string path = write("custom.txt", ten);
    w->fileNames.push_back(path);
    shell->ChooseCustomBank();
    EXPECT_EQ(box(EditBox::Info2), "10");
    EXPECT_EQ(Globals().CustomBank[0], G("自定题目，0【答】"));  // stored as read
    // The chosen path is saved under one section and key of the configuration file, which restart
    // then reads back.
    EXPECT_EQ(dir.read("搜索器配置.ini"), G("[搜索器配置]\r\n自定题库配置=") + path + "\r\n");

    restart();
    EXPECT_EQ(box(EditBox::Info2), "10");

    // A cancel goes back to the built-in custom bank and saves the key with an empty value.
    w->fileNames.push_back(std::nullopt);
    shell->ChooseCustomBank();
    EXPECT_EQ(box(EditBox::Info2), "938");
    EXPECT_EQ(dir.read("搜索器配置.ini"), G("[搜索器配置]\r\n自定题库配置=\r\n"));

    // The configuration is pointed at a file that does not exist; the next start must fall back
    // without rewriting it.
    WriteConfig(dir.gbk("搜索器配置.ini"), G("搜索器配置"), G("自定题库配置"), G("/no/such/file.txt"));
    std::string before = dir.read("搜索器配置.ini");
    restart();  // a configured file that is gone: the built-in custom bank, nothing written
    EXPECT_EQ(box(EditBox::Info2), "938");
    EXPECT_EQ(dir.read("搜索器配置.ini"), before);
}

TEST_F(ShellTest, AProgramFolderThatCannotBeWrittenKeepsTheFilesInTheUsersFolder) {
    fs::create_directory(dir.path() / "program");
    // Only read and execute for the owner, so nothing can be created inside.
    fs::permissions(dir.path() / "program", fs::perms::owner_read | fs::perms::owner_exec);  // read-only, for root too
    // The shell's own writability check decides; where it still reports writable the test cannot
    // show the fallback.
    if (os::DirectoryWritable(dir.gbk("program"))) GTEST_SKIP() << "folder permissions do not bind here (wine as root)";
    // The user's folder then resolves under dir/data, here dir/data/wenyuan as checked below.
    SetEnv("XDG_DATA_HOME", (dir.path() / "data"));
    programDirectory = dir.gbk("program");
    restart();
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << "a start writes nothing";

    // Adding saves the bank and logs the line, choosing a custom bank saves the configuration, and
    // recording writes its record file, so each kind of write is exercised.
    w->SetText(EditBox::Search, G("新题【答】"));
    shell->AddQuestion();
    w->fileNames.push_back(write("custom.txt", G("自定【答】")));
    shell->ChooseCustomBank();
    search("新题");
    select(0);
    listMenu("记录题目");
    EXPECT_TRUE(isOutcome(EditBox::Info5, "成功添加"));
    const fs::path data = dir.path() / "data" / "wenyuan";
    for (const char* name : {"修改过的题库.txt", "记录添加的题目.txt", "搜索器配置.ini"}) {
        EXPECT_TRUE(fs::is_regular_file(data / name)) << name;
    }
    // Three named files plus one new-entry file.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 4) << "and the new entries";
    EXPECT_TRUE(fs::is_empty(dir.path() / "program"));

    // One custom line, from the file named in the configuration kept in the user's folder.
    restart();  // the configuration is read back from the user's folder
    EXPECT_EQ(box(EditBox::Info2), "1");
    // The program folder is made writable again and the user folder variable dropped so later
    // tests see neither.
    fs::permissions(dir.path() / "program", fs::perms::owner_all);
    UnsetEnv("XDG_DATA_HOME");
}

class ShellSearchTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Five main lines and two custom ones: the custom bank repeats the 泸定桥 line and holds a
        // near copy starting 善提 with another answer, and the 有板有眼 line has a closing 】 but no
        // opening one.
        useBanks(G("泸定桥在我国哪个省境内?【四川】\r\n纳米(NM)作单位,1NM等于?【10的负9次方】\r\n"
                   "\"菩提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【六祖坛经】\r\n"
                   "\"四羊方尊\"是哪个朝代的文物?【商】(正确)\r\n\"有板有眼\"的\"板\"是我国传统音乐节奏中的:强拍】\r\n"),
                 G("泸定桥在我国哪个省境内?【四川】\r\n\"善提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【明澈】"));
    }
};

TEST_F(ShellSearchTest, ListsCustomHitsFirstTaggedThenMainHits) {
    search("泸定桥");
    // Custom hits come first, marked with (自定义); the main-bank hits follow.
    EXPECT_EQ(w->items, gbkLines({"(自定义)泸定桥在我国哪个省境内?【四川】", "泸定桥在我国哪个省境内?【四川】"}));
    EXPECT_EQ(box(EditBox::Info4), G("共2个"));
    EXPECT_EQ(w->top, Layer::ListBox);
    // Upper, lower and full-width initials all normalise to PTBWS; the custom copy starting 善提 has
    // other initials, so only the main line is listed.
    for (const char* initials : {"PTBWS", "ptbws", "ｐｔｂｗｓ"}) {
        search(initials);
        EXPECT_EQ(w->items, gbkLines({"\"菩提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【六祖坛经】"})) << initials;
        EXPECT_EQ(box(EditBox::Search), "PTBWS");  // the box shows the normalised text
    }
    search("NM");  // the key and the text both hold NM: listed once for each test that passes
    EXPECT_EQ(w->items, gbkLines({"纳米(NM)作单位,1NM等于?【10的负9次方】", "纳米(NM)作单位,1NM等于?【10的负9次方】"}));
}

TEST_F(ShellSearchTest, OnlyEnterSearchesAndAnEmptySearchListsTheWholeBank) {
    search("泸定桥");
    w->SetText(EditBox::Search, G("ａｂ"));
    // Keys other than Enter neither search nor normalise: the two earlier hits stay and the box
    // keeps its full-width letters.
    for (int key : {32, 27, 9, 0x23}) shell->RunSearch(key);
    EXPECT_EQ(w->items.size(), 2u);
    EXPECT_EQ(box(EditBox::Search), G("ａｂ"));

    // A search of only spaces lists all 5 main lines untagged and starts no web search.
    search("   ");
    EXPECT_EQ(w->items.size(), 5u);
    EXPECT_EQ(box(EditBox::Info4), G("共5个"));
    EXPECT_EQ(w->top, Layer::ListBox);
    EXPECT_FALSE(w->RunPosted(100)) << "no web search";
}

TEST_F(ShellSearchTest, NothingFoundRaisesTheBrowserAndSearchesTheWebOnce) {
    // With no hit the browser is raised and a web search task is posted for the worker's result.
    search("成都");
    EXPECT_TRUE(w->items.empty());
    EXPECT_EQ(box(EditBox::Info4), G("共0个"));
    EXPECT_EQ(w->top, Layer::Browser);
    EXPECT_TRUE(w->browserAddresses.empty()) << "the address arrives from the worker, later";
    // Running the posted task sets the address; a second wait finds nothing, so only one task was
    // posted.
    ASSERT_TRUE(w->RunPosted());
    EXPECT_EQ(w->browserAddresses, std::vector<std::string>{"127.0.0.1:9/baidu?word=%B3%C9%B6%BC"});
    EXPECT_FALSE(w->RunPosted(100));

    search("泸定桥");  // the next search that finds something puts the list on top again
    EXPECT_EQ(w->top, Layer::ListBox);

    // The fake returns this as the browser's status; the shell navigates to it itself and returns
    // false.
    w->browserStatus = "http://127.0.0.1:9/landed";  // a page asks for a new window
    EXPECT_FALSE(shell->RedirectNewWindow());
    EXPECT_EQ(w->browserAddresses.back(), "http://127.0.0.1:9/landed");
}

TEST_F(ShellSearchTest, CapturedTextIsSearchedAsTypedThenByBestMatchThenOnTheWeb) {
    // A captured fragment lists as an Enter search would, and each capture shows the window above
    // others once.
    shell->SearchCapturedText(G("泸定桥"));  // a fragment a line contains: as Enter lists it
    EXPECT_EQ(w->items, gbkLines({"(自定义)泸定桥在我国哪个省境内?【四川】", "泸定桥在我国哪个省境内?【四川】"}));
    EXPECT_EQ(w->shownAboveOthers, 1);

    // A whole question over two lines, with its options and a misread character.
    const std::string copied = G("泸定桥在我国哪个省竟内？\r\nA.四川  B.云南");
    // Line breaks and spaces are dropped and the full-width question mark turns ASCII; no line
    // contains the result, so the closest lines are listed, each marked (近似) in front of any other
    // tag.
    shell->SearchCapturedText(copied);
    EXPECT_EQ(box(EditBox::Search), G("泸定桥在我国哪个省竟内?A.四川B.云南"));
    EXPECT_EQ(w->items, gbkLines({"(近似)(自定义)泸定桥在我国哪个省境内?【四川】", "(近似)泸定桥在我国哪个省境内?【四川】"}));
    EXPECT_EQ(box(EditBox::Info4), G("共2个"));
    EXPECT_EQ(w->top, Layer::ListBox);
    EXPECT_EQ(w->shownAboveOthers, 2);
    EXPECT_FALSE(w->RunPosted(100)) << "no web search";
    // Row 1 is the main-bank line; its answer goes to the caption.
    select(1);
    EXPECT_EQ(w->caption, G("答案:四川"));

    // The same text typed has no best-match step, so it finds nothing and posts a web search.
    search("泸定桥在我国哪个省竟内？A.四川  B.云南");  // typed, the same text finds nothing
    EXPECT_TRUE(w->items.empty());
    EXPECT_TRUE(w->RunPosted());

    // A text close to no line raises the browser and posts a second web search.
    shell->SearchCapturedText(G("今天下午三点钟开会讨论预算安排"));  // nothing close
    EXPECT_TRUE(w->items.empty());
    EXPECT_EQ(w->top, Layer::Browser);
    EXPECT_TRUE(w->RunPosted());
    EXPECT_EQ(w->browserAddresses.size(), 2u);

    search("泸定桥");
    // Whitespace alone is not searched, yet the window is still shown above others, making the
    // count 3.
    shell->SearchCapturedText(" \r\n\t" + G("　"));  // nothing to search: all stays
    EXPECT_EQ(box(EditBox::Search), G("泸定桥"));
    EXPECT_EQ(w->items.size(), 2u);
    EXPECT_EQ(w->shownAboveOthers, 3);
}

TEST_F(ShellSearchTest, SelectingAnItemShowsItsAnswerAndCopiesIt) {
    struct Case {
        const char* search;
        const char* caption;
    } cases[] = {
        {"泸定桥", "答案:四川"},
        {"四羊方尊", "答案:商"},
        {"有板有眼", "答案:\"有板有眼\"的\"板\"是我国传统音乐节奏中的:强拍"},
    };
    for (const auto& c : cases) {
        search(c.search);
        select(0);
        EXPECT_EQ(w->caption, G(c.caption));
        // Selecting copies the item into the search box and sets its selection start to -1.
        EXPECT_EQ(box(EditBox::Search), w->items[0]);
        EXPECT_EQ(w->selectionStart[EditBox::Search], -1);
    }
    // Any new search puts the default caption back.
    search("泸定桥");
    EXPECT_EQ(w->caption, G("[发布于砚舟软件站]问渊[纯人工核对录入]"));

    // Four odd lines: 【 without 】, no marks, an empty 【】, and bytes that are not GBK in front of a
    // normal pair.
    useBanks(G("只有开头【没有结尾\r\n没有标记的行\r\n【】空答案\r\n") + "\xFF\x41" + G("奇怪【答】"));
    for (int row = 0; row < 4; ++row) {
        search("");
        select(row);
        // The first three rows give an empty answer; only the last yields 答.
        EXPECT_EQ(w->caption, G(row < 3 ? "答案:" : "答案:答"));
    }
    EXPECT_EQ(box(EditBox::Search), "\xFF\x41" + G("奇怪【答】")) << "bytes that are not GBK survive";
}

TEST_F(ShellSearchTest, TheBatchCheckWalksForwardsAndBackwards) {
    w->fileNames.push_back(write("batch.txt", G("泸定桥\r\n纳米\r\n四羊方尊\r\n")));
    shell->LoadBatchList();
    // The batch dialog is preset to "*.Txt".
    EXPECT_EQ(w->dialogs.back().fileName, "*.Txt");
    EXPECT_EQ(box(EditBox::Info1), "0/3");
    // With no line taken yet the position cannot go below 0.
    shell->BatchPrevious();  // nothing taken yet
    EXPECT_EQ(box(EditBox::Info1), "0/3");
    const char* lines[] = {"泸定桥", "纳米", "四羊方尊"};
    // Each step puts the next line in the search box, searches it and shows the step count in
    // Info5.
    for (int i = 1; i <= 3; ++i) {
        shell->BatchNext();
        EXPECT_EQ(box(EditBox::Info1), std::to_string(i) + "/3");
        EXPECT_EQ(box(EditBox::Info5), G("正在处理") + std::to_string(i) + G("个"));
        EXPECT_EQ(box(EditBox::Search), G(lines[i - 1]));
    }
    EXPECT_EQ(w->items.size(), 1u);
    // At the last line the position stays at 3/3.
    shell->BatchNext();  // the last line has been reached
    EXPECT_EQ(box(EditBox::Info1), "3/3");
    // Going back searches 纳米 again, which matches one line in its text.
    shell->BatchPrevious();
    EXPECT_EQ(box(EditBox::Info1), "2/3");
    EXPECT_EQ(w->items, gbkLines({"纳米(NM)作单位,1NM等于?【10的负9次方】"}));

    w->fileNames.push_back(std::nullopt);  // a cancel empties the list, the position stays
    shell->LoadBatchList();
    EXPECT_EQ(box(EditBox::Info1), "2/3");
    shell->BatchNext();
    EXPECT_EQ(box(EditBox::Info1), "2/3");
    // The list is emptied, so BatchNext has nothing to take and the position stays at 2/3.
    EXPECT_EQ(Globals().BatchCheck.list.size(), 0u);
}

class ShellEditingTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Two main lines and the built-in custom bank.
        useBanks(G("五角大楼是美国哪个机构的代称?【国防部】\r\n泸定桥在我国哪个省境内?【四川】\r\n"));
    }
};

TEST_F(ShellEditingTest, AddingAppendsSavesAndLogsTheNormalisedQuestion) {
    w->SetText(EditBox::Search, G("  ａｂｃ？ "));
    shell->AddQuestion();
    // The bank gets the normalised text while the box keeps what was typed.
    EXPECT_EQ(bank().back(), "ABC?");
    EXPECT_EQ(box(EditBox::Search), G("  ａｂｃ？ "));
    EXPECT_TRUE(isOutcome(EditBox::Info5, "操作成功"));
    EXPECT_EQ(box(EditBox::Info3), "3");
    // The list still holds the two lines shown after the load; the addition appears only after a
    // search.
    EXPECT_EQ(w->items.size(), 2u) << "the new line shows at the next search";
    // The saved bank ends every line, the last included, with CRLF.
    EXPECT_EQ(dir.read("修改过的题库.txt"),
              G("五角大楼是美国哪个机构的代称?【国防部】\r\n泸定桥在我国哪个省境内?【四川】\r\nABC?\r\n"));

    w->SetText(EditBox::Search, G("第二题【二】"));
    w->menuChoices.push_back(G("添加题目"));  // the search box menu adds too
    shell->ShowSearchBoxMenu();
    auto files = newEntryFiles();
    ASSERT_EQ(files.size(), 1u);
    // Five digits follow the prefix before .txt.
    EXPECT_TRUE(std::regex_match(files[0], std::regex("新录入题目[0-9]{5}\\.txt")));
    // Both additions of this run, in order, in the one new-entry file.
    EXPECT_EQ(dir.read(files[0]), "ABC?\r\n" + G("第二题【二】\r\n"));

    restart();  // a new run starts a new file and never truncates the old one
    w->SetText(EditBox::Search, G("新一轮"));
    shell->AddQuestion();
    EXPECT_EQ(newEntryFiles().size(), 2u);
    // The earlier run's file is unchanged.
    EXPECT_EQ(dir.read(files[0]), "ABC?\r\n" + G("第二题【二】\r\n"));
}

TEST_F(ShellEditingTest, AnAdditionAlreadyInTheBankIsRefusedAndAFailedSaveSaysSo) {
    for (const char* text : {"国防部", ""}) {
        w->SetText(EditBox::Search, G(text));
        shell->AddQuestion();
        // A text found in a bank line, and an empty text, both get the duplicate message and are
        // not added.
        EXPECT_EQ(box(EditBox::Info5), G("录入题目为重复语句")) << text;
    }
    EXPECT_EQ(Globals().Bank.size(), 2u);
    // A refused addition writes neither the saved bank nor a new-entry file.
    EXPECT_FALSE(dir.exists("修改过的题库.txt"));
    EXPECT_TRUE(newEntryFiles().empty());

    // A directory at the saved bank's path makes the save fail.
    fs::create_directory(dir.at("修改过的题库.txt"));  // in the way of the saved bank
    w->SetText(EditBox::Search, G("新题目【答】"));
    shell->AddQuestion();
    EXPECT_TRUE(isOutcome(EditBox::Info5, "保存失败"));
    EXPECT_EQ(Globals().Bank.size(), 3u);  // still in the bank, and logged
    EXPECT_EQ(dir.read(newEntryFiles().at(0)), G("新题目【答】\r\n"));
    // SaveBank reports the failure while the directory is there and succeeds once it is gone,
    // writing the bank as BankText formats it.
    EXPECT_FALSE(shell->SaveBank());
    fs::remove(dir.at("修改过的题库.txt"));
    EXPECT_TRUE(shell->SaveBank());
    EXPECT_EQ(dir.read("修改过的题库.txt").size(), BankText(Globals().Bank.lines()).size());
}

TEST_F(ShellEditingTest, ModifyingReplacesTheLineAndMovesItToTheEnd) {
    search("");
    w->SetText(EditBox::Search, "x");
    listMenu("修改题目");  // nothing selected
    EXPECT_TRUE(isOutcome(EditBox::Info5, "禁止修改"));
    select(0);
    w->SetText(EditBox::Search, "");
    listMenu("修改题目");  // an empty search box
    EXPECT_TRUE(isOutcome(EditBox::Info5, "禁止修改"));
    EXPECT_FALSE(dir.exists("修改过的题库.txt"));

    select(0);
    // The selected line is replaced by the box text, which in the bank moves to the end.
    w->SetText(EditBox::Search, G("五角大楼是美国哪个机构的代称?【美国国防部】"));
    listMenu("修改题目");
    EXPECT_TRUE(isOutcome(EditBox::Info5, "成功修改"));
    EXPECT_EQ(bank(), gbkLines({"泸定桥在我国哪个省境内?【四川】", "五角大楼是美国哪个机构的代称?【美国国防部】"}));
    EXPECT_EQ(w->items[0], G("五角大楼是美国哪个机构的代称?【美国国防部】"));
    EXPECT_EQ(w->selected, 0) << "a replaced item stays selected";
    EXPECT_EQ(dir.read("修改过的题库.txt"),
              G("泸定桥在我国哪个省境内?【四川】\r\n五角大楼是美国哪个机构的代称?【美国国防部】\r\n"));
}

TEST_F(ShellEditingTest, DeletingRemovesTheSelectedLineEverywhere) {
    search("");
    listMenu("删除题目");  // nothing selected
    EXPECT_TRUE(isOutcome(EditBox::Info5, "删除题目失败"));
    // A failed delete enables the search box again.
    EXPECT_TRUE(w->enabled[EditBox::Search]);

    for (const char* text : {"", "不在题库里"}) {  // an empty text deletes nothing either
        // Selecting copies the item into the box; overwriting the box with an empty text or a text
        // not in the bank makes the delete fail even with a row selected.
        select(1);
        w->SetText(EditBox::Search, G(text));
        listMenu("删除题目");
        EXPECT_TRUE(isOutcome(EditBox::Info5, "删除题目失败")) << text;
        EXPECT_EQ(w->items.size(), 2u);
        EXPECT_TRUE(w->enabled[EditBox::Search]);
    }

    select(1);
    listMenu("删除题目");
    // The caption names the deleted line.
    EXPECT_EQ(w->caption, G("删除题目:泸定桥在我国哪个省境内?【四川】"));
    EXPECT_EQ(box(EditBox::Info3), "1");
    EXPECT_TRUE(isOutcome(EditBox::Info5, "操作成功"));
    EXPECT_EQ(w->items, gbkLines({"五角大楼是美国哪个机构的代称?【国防部】"}));
    // The fake's DeleteItem clears the selection when the selected row goes.
    EXPECT_EQ(w->selected, -1);
    EXPECT_EQ(dir.read("修改过的题库.txt"), G("五角大楼是美国哪个机构的代称?【国防部】\r\n"));

    select(0);
    shell->DeleteQuestion();  // a double click deletes at once
    EXPECT_TRUE(bank().empty());
    // Deleting the last line saves an empty file.
    EXPECT_EQ(dir.read("修改过的题库.txt"), "");
}

TEST_F(ShellEditingTest, RecordingAppendsUnlessTheKeyIsThere) {
    // Both banks replaced, so the search lists the tagged custom line at row 0 and the main line
    // at row 1.
    useBanks(G("泸定桥在我国哪个省境内?【四川】\r\n"), G("泸定桥在我国哪个省境内?【四川】"));
    search("泸定桥");
    select(1);  // the untagged main-bank line
    listMenu("记录题目");
    EXPECT_TRUE(isOutcome(EditBox::Info5, "成功添加"));
    // Recording the same line again fails.
    listMenu("记录题目");
    EXPECT_TRUE(isOutcome(EditBox::Info5, "添加失败"));
    select(0);  // the tagged custom line: its key has ZDY in front
    listMenu("记录题目");
    EXPECT_TRUE(isOutcome(EditBox::Info5, "成功添加"));
    // Record lines are written as the list shows them, the custom one with its (自定义) tag.
    EXPECT_EQ(dir.read("记录添加的题目.txt"),
              G("泸定桥在我国哪个省境内?【四川】\r\n(自定义)泸定桥在我国哪个省境内?【四川】\r\n"));

    // Owner read only; recording the main line again then reports failure.
    fs::permissions(dir.at("记录添加的题目.txt"), fs::perms::owner_read);  // cannot be written
    search("泸定桥");
    select(1);
    w->menuChoices.push_back(G("记录题目"));
    shell->ShowListMenu();
    EXPECT_TRUE(isOutcome(EditBox::Info5, "添加失败"));
}

TEST_F(ShellTest, TheMenusNormaliseTheSearchBoxAndEachChoiceRunsOnce) {
    w->SetText(EditBox::Search, G("  ａｂｃ？ "));
    // No choice primed, so the menu is dismissed, yet the box is normalised before it shows.
    shell->ShowListMenu();  // dismissed
    EXPECT_EQ(box(EditBox::Search), "ABC?");
    ASSERT_EQ(w->menusShown.size(), 1u);
    // The list menu items in order; listMenu picks from these texts.
    EXPECT_EQ(w->menusShown[0], gbkLines({"记录题目", "修改题目", "添加题库", "删除重复", "删除题目"}));

    // Two queued choices, one used by each menu call; each call records its own key pair.
    w->menuChoices = {G("复制选中"), G("粘贴内容")};
    shell->ShowSearchBoxMenu();
    shell->ShowSearchBoxMenu();
    EXPECT_EQ(w->menusShown[1], gbkLines({"添加题目", "复制选中", "粘贴内容"}));
    EXPECT_EQ(w->keys, (std::vector<std::pair<int, int>>{{17, 67}, {17, 86}}));

    shell->ClearSearchBox();
    EXPECT_EQ(box(EditBox::Search), "");

    // The usage box is checked by its flags value, title prefix and one line of its text.
    shell->ShowUsage();
    ASSERT_EQ(w->messageBoxes.size(), 1u);
    EXPECT_EQ(w->messageBoxes[0].flags, 4160);
    EXPECT_EQ(w->messageBoxes[0].title.rfind(G("作者及软件更新:扣扣"), 0), 0u);
    EXPECT_NE(w->messageBoxes[0].text.find(G("首拼\"STBWS\"即(善s提t本b无w树s)可得到答案.\r\n")), std::string::npos);

    shell->OpenUpdatePage();  // no page in this build: nothing is opened
    EXPECT_TRUE(w->openedAddresses.empty());
}

TEST_F(ShellTest, TheToolTogglesAreRememberedInTheirOwnSectionOnceChanged) {
    auto toolsMenu = [&](const char* choice) {
        w->menuChoices.push_back(G(choice));
        shell->ShowToolsMenu();
    };
    // Dismissed, so only the menu as shown is recorded.
    shell->ShowToolsMenu();  // dismissed
    ASSERT_EQ(w->checkMenusShown.size(), 1u);
    const std::vector<MenuItem>& items = w->checkMenusShown[0];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, G("监视剪贴板"));
    EXPECT_EQ(items[1].text, G("截屏识别"));
    EXPECT_EQ(items[2].text, G("窗口置顶"));
    for (const MenuItem& item : items) EXPECT_FALSE(item.checked) << "off until turned on";
    // The capture item is a plain action; only the two toggles carry a check.
    EXPECT_TRUE(items[0].checkable && !items[1].checkable && items[2].checkable);
    EXPECT_FALSE(w->watchingClipboard || w->onTop);
    // Nothing is written before any toggle changes.
    EXPECT_FALSE(dir.exists("搜索器配置.ini"));

    // A cancel writes the custom bank's section first, so the tools section can be checked after
    // it.
    w->fileNames.push_back(std::nullopt);
    shell->ChooseCustomBank();
    const std::string customSection = dir.read("搜索器配置.ini");
    // The custom bank's section stays as it was; the tools' own section
    // follows it (after a blank line where the platform's profile writer
    // puts one).
    auto toolsSection = [&] {
        // The file must start with the custom section unchanged; min keeps substr in range if the
        // file is shorter, and one leading CRLF is dropped.
        std::string file = dir.read("搜索器配置.ini");
        EXPECT_EQ(file.substr(0, customSection.size()), customSection);
        std::string rest = file.substr(std::min(customSection.size(), file.size()));
        return rest.starts_with("\r\n") ? rest.substr(2) : rest;
    };
    // Turning one toggle on writes only that key.
    toolsMenu("监视剪贴板");
    EXPECT_TRUE(w->watchingClipboard);
    EXPECT_EQ(toolsSection(), G("[问渊扩展]\r\n监视剪贴板=1\r\n"));

    restart();
    // Restart applies the saved clipboard toggle; the stay-on-top one, never saved, stays off.
    EXPECT_TRUE(w->watchingClipboard);
    EXPECT_FALSE(w->onTop);
    toolsMenu("窗口置顶");
    EXPECT_TRUE(w->onTop);
    toolsMenu("监视剪贴板");
    EXPECT_FALSE(w->watchingClipboard);
    EXPECT_TRUE(w->checkMenusShown.back()[0].checked && w->checkMenusShown.back()[2].checked)
        << "the menu shows the state before the choice";

    restart();
    EXPECT_FALSE(w->watchingClipboard);
    EXPECT_TRUE(w->onTop);
    shell->ShowToolsMenu();
    EXPECT_FALSE(w->checkMenusShown.back()[0].checked);
    EXPECT_TRUE(w->checkMenusShown.back()[2].checked);
    // Once changed a key stays in the file, so turning the clipboard off saves 0 next to the
    // stay-on-top 1.
    EXPECT_EQ(toolsSection(), G("[问渊扩展]\r\n监视剪贴板=0\r\n窗口置顶=1\r\n"));
}

TEST_F(ShellTest, RegionCaptureStartsOnlyWhereTheScreenCanBeRead) {
    w->canCapture = false;
    w->menuChoices.push_back(G("截屏识别"));  // a front end without greyed items still lets it be chosen
    shell->ShowToolsMenu();
    // The item is shown disabled, yet choosing it or the hotkey starts no capture.
    EXPECT_FALSE(w->checkMenusShown[0][1].enabled);
    shell->CaptureRegion();  // the hotkey
    EXPECT_EQ(w->regionCaptures, 0);

    w->canCapture = true;
    w->menuChoices.push_back(G("截屏识别"));
    shell->ShowToolsMenu();
    EXPECT_TRUE(w->checkMenusShown[1][1].enabled);
    shell->CaptureRegion();
    // Two: one from the menu, one from the hotkey.
    EXPECT_EQ(w->regionCaptures, 2);
    // Capturing is no toggle and saves nothing.
    EXPECT_FALSE(dir.exists("搜索器配置.ini"));
}

TEST_F(ShellEditingTest, DuplicateRemovalSortsByBytesInTheBackground) {
    // Ten lines with repeated B and A, an empty line and two Chinese ones; the result keeps one of
    // each in byte order (upper before lower case, 啊 before 吧 by their bytes) and drops the empty
    // line, leaving 7.
    Globals().Bank.assign(TextArray{"B", "A", "B", "C", "A", "Z", "a", "", G("吧"), G("啊")});
    listMenu("删除重复");
    // While running, the list is cleared, search disabled and Info5 shows busy.
    EXPECT_TRUE(shell->removalRunning());
    EXPECT_FALSE(w->enabled[EditBox::Search]);
    EXPECT_EQ(box(EditBox::Info5), G("处理中..."));
    EXPECT_TRUE(w->items.empty());
    // The worker hands its result back through Post; running it installs the sorted bank and
    // refreshes the list and counts.
    ASSERT_TRUE(w->RunPosted());
    EXPECT_FALSE(shell->removalRunning());
    EXPECT_EQ(bank(), (std::vector<std::string>{"A", "B", "C", "Z", "a", G("啊"), G("吧")}));
    EXPECT_EQ(w->items.size(), 7u);
    EXPECT_EQ(box(EditBox::Info3), "7");
    EXPECT_TRUE(isOutcome(EditBox::Info5, "操作成功"));
    EXPECT_TRUE(w->enabled[EditBox::Search]);
    // The temporary tables are gone once removal finishes.
    EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));

    SetEnv("TMPDIR", (dir.path() / "missing"));  // the tables cannot be made
    search("");
    listMenu("删除重复");
    ASSERT_TRUE(w->RunPosted());
    // On failure the bank keeps its 7 lines.
    EXPECT_EQ(Globals().Bank.size(), 7u);
    EXPECT_EQ(w->items.size(), 7u) << "the list is shown again";
    EXPECT_TRUE(isOutcome(EditBox::Info5, "删除重复失败"));
    EXPECT_TRUE(w->enabled[EditBox::Search]);
}

TEST_F(ShellEditingTest, EditsWaitForARunningRemovalAndStoppingIsQuick) {
    TextArray big;
    const std::string head = G("第"), tail = G("题【答】");
    // A million lines with only 700,000 distinct (i % 700000), so removal stays running while the
    // edits below are tried.
    for (int i = 0; i < 1000000; ++i) big.add(head + std::to_string(i % 700000) + tail);
    Globals().Bank.assign(big);
    shell->StartRemoveDuplicates();
    shell->StartRemoveDuplicates();  // a second one while the first runs is ignored
    ASSERT_TRUE(shell->removalRunning());
    w->SetText(EditBox::Search, G("新题"));
    // Every edit during removal is refused with the running-removal message.
    shell->AddQuestion();
    EXPECT_TRUE(isOutcome(EditBox::Info5, "正在删除重复"));
    shell->DeleteQuestion();
    EXPECT_TRUE(isOutcome(EditBox::Info5, "正在删除重复"));
    for (auto handler : {&Shell::ModifyQuestion, &Shell::ReplaceBank, &Shell::AppendBank}) {
        // Info5 is cleared before each handler so an earlier message cannot pass the check.
        w->SetText(EditBox::Info5, "");
        (shell.get()->*handler)();
        EXPECT_TRUE(isOutcome(EditBox::Info5, "正在删除重复"));
    }
    // The one dialog is the ReplaceBank from SetUp.
    EXPECT_EQ(w->dialogs.size(), 1u) << "no dialog while the bank is being rebuilt";
    shell->BatchNext();  // the batch buttons stay usable

    auto t = std::chrono::steady_clock::now();
    // Stopping must return within five seconds even mid-run.
    shell->StopWorkers();  // the window closes
    EXPECT_LT(std::chrono::steady_clock::now() - t, std::chrono::seconds(5));
    EXPECT_TRUE(fs::is_empty(dir.path() / "tmp")) << "the stopped worker removed its tables";
    EXPECT_EQ(Globals().Bank.size(), 1000000u);
    w->RunPosted(0);  // a result handed back after the close changes nothing
    EXPECT_EQ(Globals().Bank.size(), 1000000u);
}

}  // namespace
