// The Windows window, created in the test process and driven as a user
// drives it: characters and keys into the search box, clicks on buttons and
// list items, real popup menus chosen by keys; read back through the
// controls. Only the open-file dialog (native, cannot be driven) and the
// desktop's "open" (starts another program) are primed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/shared_state.h"
#include "app/win32/dialogs.h"
#include "app/win32/wide_text.h"
#include "bank/program_files.h"
#include "support/env.h"
#include "support/gbk.h"
#include "support/temp_dir.h"
#include "window_driver.h"

using namespace wy;
using namespace driver;
namespace fs = std::filesystem;

namespace {

// Menu item positions.
enum ListMenuItem { kRecord, kModify, kAppendBank, kRemoveDuplicates, kDelete };
enum SearchMenuItem { kAddQuestion, kCopy, kPaste };

class WindowTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<MainWindow> window;
    std::vector<std::wstring> opened;

    void SetUp() override {
        OleInitialize(nullptr);
        fs::create_directory(dir.path() / "tmp");
        SetEnv("TMPDIR", dir.path() / "tmp");
        SetEnv("WENYUAN_SEARCH_HOST", "127.0.0.1:9");
        wy::testing::RecordOpenedAddresses(&opened);
        InitGlobals();
        window = std::make_unique<MainWindow>(dir.gbk());
        window->shell().StartUp();
        ShowWindow(window->hwnd(), SW_SHOWNORMAL);
        SetForegroundWindow(window->hwnd());
        UpdateWindow(window->hwnd());
        pump();
    }
    void TearDown() override {
        window.reset();
        Pump(nullptr);
        FreeGlobals();
        wy::testing::RecordOpenedAddresses(nullptr);
        UnsetEnv("TMPDIR");
        UnsetEnv("WENYUAN_SEARCH_HOST");
        OleUninitialize();
    }

    void pump() { Pump(window.get()); }
    HWND control(ControlId id) const { return window->control(id); }
    HWND list() const { return control(kListBox); }
    HWND searchBox() const { return control(kSearchBox); }
    std::wstring text(ControlId id) const { return TextOf(control(id)); }
    std::wstring caption() const { return TextOf(window->hwnd()); }

    void click(ControlId button) {
        SendMessageW(control(button), BM_CLICK, 0, 0);
        pump();
    }
    // Clears the search box as a user does (double click), types the text
    // and presses Enter.
    void search(const char* utf8) {
        PostMessageW(searchBox(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageW(searchBox(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        pump();
        ASSERT_EQ(text(kSearchBox), L"");
        type(W(utf8));
        key(searchBox(), VK_RETURN);
    }
    void type(const std::wstring& characters) {
        for (wchar_t c : characters) PostMessageW(searchBox(), WM_CHAR, c, 1);
        pump();
    }
    void key(HWND target, WPARAM vk) {
        PostMessageW(target, WM_KEYDOWN, vk, 1);
        PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
        pump();
    }
    void clickItem(int index, UINT down = WM_LBUTTONDOWN) {
        LPARAM at = ItemPoint(list(), index);
        PostMessageW(list(), down, MK_LBUTTON, at);
        PostMessageW(list(), WM_LBUTTONUP, 0, at);
        pump();
    }
    // Opens the menu with a right click and chooses the item with the arrow
    // keys and Enter (index -1: Esc dismisses it).
    void chooseMenuItem(HWND target, int index) {
        PostMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 10));
        for (int i = 0; i <= index; ++i) PostMessageW(target, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(target, WM_KEYDOWN, index < 0 ? VK_ESCAPE : VK_RETURN, 1);
        pump();
    }
    void listMenu(int index) { chooseMenuItem(list(), index); }

    std::string write(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return dir.gbk(name);
    }
    // Loads the main bank through 更换题库按钮 and the custom bank through
    // 自定题库按钮, each through its dialog.
    void useBanks(const std::string& main, const std::string& custom = "") {
        wy::testing::SetNextOpenFileName(Wide(write("bank.txt", main)));
        click(kReplaceBankButton);
        wy::testing::SetNextOpenFileName(Wide(write("custom.txt", custom)));
        click(kCustomBankButton);
    }
    bool isOutcome(ControlId id, const char* prefix) const {
        return std::regex_match(text(id), std::wregex(W(prefix) + L"[1-9][0-9][0-9]"));
    }
    std::vector<std::wstring> items() const {
        std::vector<std::wstring> out;
        for (int i = 0, n = ItemCount(list()); i < n; ++i) out.push_back(ItemText(list(), i));
        return out;
    }
    bool listAboveBrowser() const {
        for (HWND h = GetWindow(window->hwnd(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h == list()) return true;
            if (h == control(kBrowser)) return false;
        }
        return false;
    }
};

const std::string kLuding = G("泸定桥在我国哪个省境内?【四川】");
const std::string kNano = G("纳米(NM)作单位,1NM等于?【10的负9次方】");
const std::string kVerse = G("\"菩提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【六祖坛经】");
const std::string kOdd = "\xFF\x41" + G("奇怪【答】");  // not valid GBK: must survive byte for byte

TEST_F(WindowTest, StartsAsDescribedWithTheBuiltInBankListed) {
    EXPECT_EQ(caption(), W("[发布于砚舟软件站]问渊[纯人工核对录入]"));
    TextArray builtIn = BuiltInBankLines();
    ASSERT_EQ(ItemCount(list()), 3399);
    EXPECT_EQ(ItemText(list(), 0), Wide(builtIn[0]));
    EXPECT_EQ(ItemText(list(), 3398), Wide(builtIn[3398]));
    EXPECT_EQ(SelectedItem(list()), -1);
    EXPECT_EQ(text(kInfo3), L"3399");
    EXPECT_EQ(text(kInfo4), W("共3399个"));
    EXPECT_EQ(text(kInfo2), L"938");
    EXPECT_EQ(text(kInfo1), L"0/0");
    EXPECT_TRUE(isOutcome(kInfo5, "操作成功"));
    EXPECT_EQ(text(kSearchBox), W("输入题目概要按回车搜索(支持语句首拼音搜索)"));
    EXPECT_TRUE(listAboveBrowser());

    RECT outer;
    GetWindowRect(window->hwnd(), &outer);
    EXPECT_EQ(outer.right - outer.left, 655);
    EXPECT_EQ(outer.bottom - outer.top, 350);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 655) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 350) / 2);
    auto style = GetWindowLongW(window->hwnd(), GWL_STYLE);
    EXPECT_TRUE((style & WS_MINIMIZEBOX) && (style & WS_THICKFRAME) && !(style & WS_MAXIMIZEBOX));

    struct Place {
        ControlId id;
        RECT area;  // left, top, width, height in the parent's client area
    } places[] = {
        {kPicture, {0, 1, 30, 30}},     {kSearchBox, {30, 1, 400, 30}},   {kInfo4, {430, 1, 70, 30}},
        {kListBox, {0, 32, 500, 280}},  {kBrowser, {0, 34, 500, 280}},    {kGroup5, {502, 2, 140, 45}},
        {kInfo5, {4, 17, 132, 24}},     {kGroup1, {504, 123, 140, 70}},   {kBatchDownButton, {104, 15, 32, 24}},
        {kGroup2, {504, 269, 140, 45}}, {kUsageButton, {71, 17, 65, 24}},
    };
    for (const Place& p : places) {
        HWND h = control(p.id);
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, p.area.left) << p.id;
        EXPECT_EQ(r.top, p.area.top) << p.id;
        EXPECT_EQ(r.right - r.left, p.area.right) << p.id;
        EXPECT_EQ(r.bottom - r.top, p.area.bottom) << p.id;
    }
}

TEST_F(WindowTest, TabAlwaysLeadsToTheSearchBoxAndEscClosesNothing) {
    for (HWND from : {list(), searchBox(), control(kInfo5)}) {
        SetFocus(from);
        key(from, VK_TAB);
        EXPECT_EQ(GetFocus(), searchBox());
    }
    key(searchBox(), VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
}

TEST_F(WindowTest, TheFocusGoesBackWhereItWasWhenTheWindowIsActivated) {
    SetFocus(list());
    SendMessageW(window->hwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(searchBox());
    SendMessageW(window->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), list());
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST_F(WindowTest, CopyAndPasteTypeTheirKeysIntoTheSearchBox) {
    search("泸定桥");
    SetFocus(searchBox());
    SendMessageW(searchBox(), EM_SETSEL, 0, -1);
    chooseMenuItem(searchBox(), kCopy);
    ASSERT_TRUE(WaitFor(window.get(), [] { return ClipboardText() == W("泸定桥"); }, 5000));
    search("");
    chooseMenuItem(searchBox(), kPaste);
    ASSERT_TRUE(WaitFor(window.get(), [&] { return text(kSearchBox) == W("泸定桥"); }, 5000));
    for (int i = 0; i < 10; ++i) pump();
    EXPECT_EQ(text(kSearchBox), W("泸定桥")) << "pasted once";
}

TEST_F(WindowTest, SearchListsHitsAndAClickShowsTheAnswer) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n" + kVerse + "\r\n", kLuding);
    EXPECT_EQ(text(kInfo2), L"1");

    search("泸定桥");
    EXPECT_EQ(items(), (std::vector<std::wstring>{W("(自定义)泸定桥在我国哪个省境内?【四川】"), Wide(kLuding)}));
    EXPECT_EQ(text(kInfo4), W("共2个"));
    clickItem(1);
    EXPECT_EQ(SelectedItem(list()), 1);
    EXPECT_EQ(caption(), W("答案:四川"));
    EXPECT_EQ(text(kSearchBox), Wide(kLuding));
    DWORD start = 0, end = 0;
    SendMessageW(searchBox(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, text(kSearchBox).size());
    EXPECT_EQ(end, start);

    search("ptbws");  // pinyin initials
    EXPECT_EQ(items(), std::vector<std::wstring>{Wide(kVerse)});
    EXPECT_EQ(text(kSearchBox), L"PTBWS");
    EXPECT_EQ(caption(), W("[发布于砚舟软件站]问渊[纯人工核对录入]"));
    clickItem(0);
    EXPECT_EQ(caption(), W("答案:六祖坛经"));
    clickItem(0);  // a second click on the selected item shows it again
    EXPECT_EQ(text(kSearchBox), Wide(kVerse));
}

TEST_F(WindowTest, NothingFoundRaisesTheBrowserWithTheWebSearch) {
    useBanks(kLuding);
    search("成都");
    EXPECT_EQ(ItemCount(list()), 0);
    EXPECT_EQ(text(kInfo4), W("共0个"));
    EXPECT_FALSE(listAboveBrowser());
    const std::wstring address = L"http://127.0.0.1:9/baidu?word=%B3%C9%B6%BC";
    ASSERT_TRUE(WaitFor(window.get(), [&] { return window->browserAddress() == address; }));
    if (!window->browserCreated()) {
        // No browser control here (wine without its page engine): the
        // user's default browser gets the address, once.
        EXPECT_EQ(opened, std::vector<std::wstring>{address});
    }
    search("泸定桥");
    EXPECT_TRUE(listAboveBrowser());
}

TEST_F(WindowTest, EditsAreSavedByteForByte) {
    useBanks(kLuding + "\r\n" + kOdd + "\r\n" + kNano + "\r\n");
    const std::string saved = "修改过的题库.txt";

    search("新的题目，【答】");
    click(kAddQuestionButton);
    EXPECT_TRUE(isOutcome(kInfo5, "操作成功"));
    std::string bank = kLuding + "\r\n" + kOdd + "\r\n" + kNano + "\r\n" + G("新的题目,【答】\r\n");
    EXPECT_EQ(dir.read(saved), bank);

    search("泸定桥");
    clickItem(0);
    PostMessageW(searchBox(), EM_SETSEL, 0, -1);
    type(W("泸定桥在四川【对】"));
    listMenu(kModify);
    EXPECT_TRUE(isOutcome(kInfo5, "成功修改"));
    EXPECT_EQ(ItemText(list(), 0), W("泸定桥在四川【对】"));
    EXPECT_EQ(SelectedItem(list()), 0);
    bank = kOdd + "\r\n" + kNano + "\r\n" + G("新的题目,【答】\r\n泸定桥在四川【对】\r\n");
    EXPECT_EQ(dir.read(saved), bank);

    search("");
    ASSERT_EQ(ItemText(list(), 0), Wide(kOdd));
    clickItem(0);
    EXPECT_EQ(window->Text(EditBox::Search), kOdd) << "the bytes the box was given";
    clickItem(1);
    clickItem(1, WM_LBUTTONDBLCLK);  // the second click of a double click deletes, at once
    EXPECT_EQ(ItemCount(list()), 3);
    EXPECT_EQ(SelectedItem(list()), -1);
    EXPECT_EQ(caption(), Wide(G("删除题目:") + kNano));
    bank = kOdd + "\r\n" + G("新的题目,【答】\r\n泸定桥在四川【对】\r\n");
    EXPECT_EQ(dir.read(saved), bank);

    fs::remove(dir.at(saved));
    click(kSaveBankButton);
    EXPECT_EQ(dir.read(saved), bank);
}

TEST_F(WindowTest, EveryMenuChoiceRunsOnce) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n");

    search("新题【答】");
    chooseMenuItem(searchBox(), kAddQuestion);
    EXPECT_EQ(Globals().Bank.size(), 3u);

    search("泸定桥");
    clickItem(0);
    listMenu(kRecord);
    EXPECT_TRUE(isOutcome(kInfo5, "成功添加"));
    EXPECT_EQ(dir.read("记录添加的题目.txt"), kLuding + "\r\n");

    wy::testing::SetNextOpenFileName(Wide(write("more.txt", kVerse + "\r\n")));
    listMenu(kAppendBank);
    EXPECT_EQ(Globals().Bank.size(), 4u);
    EXPECT_EQ(ItemCount(list()), 1);

    listMenu(-1);  // dismissed: nothing happens
    EXPECT_EQ(Globals().Bank.size(), 4u);
}

TEST_F(WindowTest, ARightClickNormalisesTheSearchBoxAndKeepsTheSelection) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n");
    search("");
    clickItem(0);
    PostMessageW(searchBox(), EM_SETSEL, 0, -1);
    type(W("  ａｂｃ？ "));
    PostMessageW(list(), WM_RBUTTONDOWN, MK_RBUTTON, ItemPoint(list(), 1));
    PostMessageW(list(), WM_KEYDOWN, VK_ESCAPE, 1);
    pump();
    EXPECT_EQ(text(kSearchBox), L"ABC?");
    EXPECT_EQ(SelectedItem(list()), 0);
}

// Where the open popup menu stands; found by a timer inside the menu's loop,
// which then dismisses it.
RECT menuArea;

TEST_F(WindowTest, TheMenusOpenThreePixelsRightOfAndBelowTheMousePointer) {
    for (HWND target : {list(), searchBox()}) {
        SetCursorPos(300, 200);
        POINT cursor;
        GetCursorPos(&cursor);
        menuArea = {};
        UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
            if (HWND menu = FindWindowW(L"#32768", nullptr); menu && IsWindowVisible(menu)) {
                GetWindowRect(menu, &menuArea);
                PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
            }
        });
        PostMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 10));
        pump();
        KillTimer(nullptr, timer);
        EXPECT_EQ(menuArea.left, cursor.x + 3);
        EXPECT_EQ(menuArea.top, cursor.y + 3);
    }
}

TEST_F(WindowTest, DuplicateRemovalRefillsTheList) {
    useBanks(kNano + "\r\n" + kLuding + "\r\n" + kNano + "\r\n");
    listMenu(kRemoveDuplicates);
    ASSERT_TRUE(WaitFor(window.get(), [&] { return !window->shell().removalRunning(); }));
    EXPECT_EQ(items(), (std::vector<std::wstring>{Wide(kNano), Wide(kLuding)}));
    EXPECT_TRUE(isOutcome(kInfo5, "操作成功"));
    EXPECT_TRUE(IsWindowEnabled(searchBox()));
}

TEST_F(WindowTest, TheBatchCheckSearchesLineByLine) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n");
    wy::testing::SetNextOpenFileName(Wide(write("batch.txt", G("泸定桥\r\n纳米\r\n"))));
    click(kBatchButton);
    EXPECT_EQ(text(kInfo1), L"0/2");
    click(kBatchDownButton);
    click(kBatchDownButton);
    EXPECT_EQ(text(kInfo1), L"2/2");
    EXPECT_EQ(text(kSearchBox), W("纳米"));
    EXPECT_EQ(items(), std::vector<std::wstring>{Wide(kNano)});
    click(kBatchUpButton);
    EXPECT_EQ(text(kSearchBox), W("泸定桥"));
    EXPECT_EQ(items(), std::vector<std::wstring>{Wide(kLuding)});
}

TEST_F(WindowTest, AMillionLinesListAtOnceAndStayReadable) {
    TextArray lines;
    for (int i = 0; i < 1000000; ++i) lines.add(G("题目") + std::to_string(i) + G("【答】"));
    window->SetItems(std::move(lines));
    pump();
    EXPECT_EQ(ItemCount(list()), 1000000);
    EXPECT_EQ(ItemText(list(), 999999), W("题目999999【答】"));
    ListView_EnsureVisible(list(), 999999, FALSE);
    pump();
    clickItem(ListView_GetTopIndex(list()));
    EXPECT_EQ(caption(), W("答案:答"));
}

// The usage box is closed by a timer that runs inside its modal loop.
std::wstring boxTitle, boxText;

BOOL CALLBACK CloseMessageBox(HWND hwnd, LPARAM) {
    wchar_t kind[32];
    GetClassNameW(hwnd, kind, 32);
    if (std::wstring(kind) != L"#32770") return TRUE;
    boxTitle = TextOf(hwnd);
    boxText = TextOf(GetDlgItem(hwnd, 0xFFFF));
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
    return FALSE;
}

TEST_F(WindowTest, TheUsageBoxExplainsThePinyinSearch) {
    UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), CloseMessageBox, 0);
    });
    click(kUsageButton);
    KillTimer(nullptr, timer);
    EXPECT_EQ(boxTitle.rfind(W("作者及软件更新:扣扣"), 0), 0u);
    EXPECT_NE(boxText.find(L"STBWS"), std::wstring::npos);
}

TEST_F(WindowTest, ClosingEndsTheLoopWithExitCodeZero) {
    HWND hwnd = window->hwnd();
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    int code = -1;
    Pump(window.get(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
