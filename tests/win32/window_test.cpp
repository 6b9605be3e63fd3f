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
// Positions counted from the top of each popup menu; chooseMenuItem presses Down once more than
// the value, so kPaste (2) takes three Down presses before Enter.
enum SearchMenuItem { kAddQuestion, kCopy, kPaste };
enum ToolsMenuItem { kWatchClipboard, kCaptureRegion, kStayOnTop };

// What the open popup menu showed; a timer inside the menu's loop reads it
// and then dismisses the menu.
struct MenuSeen {
    // Screen rectangle of the menu window, read while the menu is open, so its left and top show
    // where the menu opened.
    RECT area{};
    std::vector<std::wstring> items;
    // Only these two flags are kept from each item's state, so an enabled, unchecked item reads as
    // 0.
    std::vector<UINT> states;  // MF_CHECKED, MF_GRAYED
} menuSeen;

// Timer callback that runs inside the popup menu's own modal loop, because that loop dispatches
// the thread's timer messages; it does nothing until a menu window is visible.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
    // "#32768" is the system class of popup menu windows; only the first one found is read.
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu)) return;
    GetWindowRect(menu, &menuSeen.area);
    // MN_GETHMENU turns the menu window into its HMENU, so item text and state can be read by
    // position.
    auto items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    for (int i = 0, n = GetMenuItemCount(items); i < n; ++i) {
        wchar_t text[64] = {};
        // Item text is cut to 63 characters plus the terminating zero.
        GetMenuStringW(items, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        menuSeen.items.push_back(text);
        menuSeen.states.push_back(GetMenuState(items, static_cast<UINT>(i), MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED));
    }
    // Escape is posted rather than sent, so the menu loop takes it in order and returns, letting
    // seeMenu's pump finish.
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
}

// The tip a tooltip control of the thread shows for the control.
std::wstring ToolTip(HWND window, HWND control) {
    // 80 characters, matching the buffer size passed with TTM_GETTEXTW below.
    wchar_t tip[80] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip;
    // Each tooltip window of this thread is asked for the tool's text; the non-capturing lambda
    // converts to the enumeration callback type, and the tool structure travels in the LPARAM.
    EnumThreadWindows(GetCurrentThreadId(), [](HWND hwnd, LPARAM ask) {
        wchar_t kind[32];
        GetClassNameW(hwnd, kind, 32);
        if (std::wstring(kind) != TOOLTIPS_CLASSW) return TRUE;
        auto* tool = reinterpret_cast<TTTOOLINFOW*>(ask);
        SendMessageW(hwnd, TTM_GETTEXTW, 80, ask);
        // Returning FALSE stops the enumeration at the first tooltip that knows the tool, so a
        // later one cannot overwrite the found text.
        return tool->lpszText[0] ? FALSE : TRUE;
    }, reinterpret_cast<LPARAM>(&tool));
    return tip;
}

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text.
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

// Puts the text on the clipboard as another program does: the clipboard has
// no owner window of the program under test.
void SetClipboardText(const std::wstring& text) {
    // ASSERT_TRUE only returns from this helper on failure; the calling test keeps running.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The memory must be movable for SetClipboardData, and after that call the system owns it, so
    // it is never freed here.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

// Each test gets a fresh temporary folder and a fresh window.
class WindowTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<MainWindow> window;
    // Addresses the program hands to the desktop's "open", recorded instead of starting another
    // program.
    std::vector<std::wstring> opened;

    // Environment and recording hooks are set before InitGlobals and open, so anything they read
    // at start already sees them.
    void SetUp() override {
        OleInitialize(nullptr);
        fs::create_directory(dir.path() / "tmp");
        SetEnv("TMPDIR", dir.path() / "tmp");
        // Web searches go to a local address, so the browser address checked later carries this
        // host and never leaves the machine.
        SetEnv("WENYUAN_SEARCH_HOST", "127.0.0.1:9");
        wy::testing::RecordOpenedAddresses(&opened);
        InitGlobals();
        open();
    }
    // Undoes SetUp in reverse order; OLE initialisation and release are paired per test.
    void TearDown() override {
        close();
        wy::testing::RecordOpenedAddresses(nullptr);
        UnsetEnv("TMPDIR");
        UnsetEnv("WENYUAN_SEARCH_HOST");
        OleUninitialize();
    }

    // Starts the window as the program does.
    void open() {
        window = std::make_unique<MainWindow>(dir.gbk());
        window->shell().StartUp();
        ShowWindow(window->hwnd(), SW_SHOWNORMAL);
        // The window is brought to the foreground so focus and activation behave as they do for a
        // user.
        SetForegroundWindow(window->hwnd());
        UpdateWindow(window->hwnd());
        pump();
    }
    void close() {
        window.reset();
        // Messages left after the window is gone are drained without the window's pre-translation
        // step.
        Pump(nullptr);
        FreeGlobals();
    }
    // Closes the program and starts it again in the same folder.
    void restart() {
        // The folder and the files written in it stay, so a restart reads what the last run saved.
        close();
        InitGlobals();
        open();
    }

    void pump() { Pump(window.get()); }
    // Pumps for a while: long enough for a change that should not come.
    void idle(int ms = 200) {
        // The condition never holds, so this always waits the full time while still pumping
        // messages.
        WaitFor(window.get(), [] { return false; }, ms);
    }
    HWND control(ControlId id) const { return window->control(id); }
    HWND list() const { return control(kListBox); }
    HWND searchBox() const { return control(kSearchBox); }
    std::wstring text(ControlId id) const { return TextOf(control(id)); }
    std::wstring caption() const { return TextOf(window->hwnd()); }

    // BM_CLICK is sent and handled at once; the pump then handles whatever that click posted.
    void click(ControlId button) {
        SendMessageW(control(button), BM_CLICK, 0, 0);
        pump();
    }
    // Clears the search box as a user does (double click), types the text
    // and presses Enter.
    void search(const char* utf8) {
        // Posted messages go through the same loop step as real input, including the window's
        // pre-translation.
        PostMessageW(searchBox(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageW(searchBox(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        pump();
        // A failed assertion returns from search only, so nothing is typed into a box that was not
        // cleared.
        ASSERT_EQ(text(kSearchBox), L"");
        type(W(utf8));
        key(searchBox(), VK_RETURN);
    }
    void type(const std::wstring& characters) {
        // One WM_CHAR per UTF-16 unit, each with a repeat count of 1.
        for (wchar_t c : characters) PostMessageW(searchBox(), WM_CHAR, c, 1);
        pump();
    }
    void key(HWND target, WPARAM vk) {
        PostMessageW(target, WM_KEYDOWN, vk, 1);
        // 0xC0000001 marks a key release: repeat count 1, key previously down, transition to up.
        PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
        pump();
    }
    // Passing WM_LBUTTONDBLCLK as down makes this the second click of a double click.
    void clickItem(int index, UINT down = WM_LBUTTONDOWN) {
        LPARAM at = ItemPoint(list(), index);
        PostMessageW(list(), down, MK_LBUTTON, at);
        PostMessageW(list(), WM_LBUTTONUP, 0, at);
        pump();
    }
    // Opens the menu with a right click and chooses the item with the arrow
    // keys and Enter (index -1: Esc dismisses it).
    void chooseMenuItem(HWND target, int index) {
        // The keys are queued before the right click is handled, so the menu's modal loop finds
        // them already waiting; the first Down highlights item 0, hence index + 1 presses.
        PostMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 10));
        for (int i = 0; i <= index; ++i) PostMessageW(target, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(target, WM_KEYDOWN, index < 0 ? VK_ESCAPE : VK_RETURN, 1);
        pump();
    }
    void listMenu(int index) { chooseMenuItem(list(), index); }
    // The tools menu belongs to the picture control.
    void tools(int index) { chooseMenuItem(control(kPicture), index); }
    // Opens the menu with a right click at the mouse pointer and reads it.
    MenuSeen seeMenu(HWND target) {
        menuSeen = {};
        UINT_PTR timer = SetTimer(nullptr, 0, 100, ReadOpenMenu);
        PostMessageW(target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
        pump();
        KillTimer(nullptr, timer);
        return menuSeen;
    }
    bool onTop() const { return GetWindowLongW(window->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST; }

    // Writes the bytes into the temporary folder and returns that file's path in the form the
    // program takes.
    std::string write(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return dir.gbk(name);
    }
    // Loads the main bank through 更换题库按钮 and the custom bank through
    // 自定题库按钮, each through its dialog.
    void useBanks(const std::string& main, const std::string& custom = "") {
        // Each button opens the file dialog, which is primed with the name set just before the
        // click.
        wy::testing::SetNextOpenFileName(Wide(write("bank.txt", main)));
        click(kReplaceBankButton);
        wy::testing::SetNextOpenFileName(Wide(write("custom.txt", custom)));
        click(kCustomBankButton);
    }
    bool isOutcome(ControlId id, const char* prefix) const {
        // The text must be the prefix followed by a number from 100 to 999: "操作成功123" matches,
        // "操作成功12" and "操作成功012" do not.
        return std::regex_match(text(id), std::wregex(W(prefix) + L"[1-9][0-9][0-9]"));
    }
    std::vector<std::wstring> items() const {
        std::vector<std::wstring> out;
        for (int i = 0, n = ItemCount(list()); i < n; ++i) out.push_back(ItemText(list(), i));
        return out;
    }
    bool listAboveBrowser() const {
        // Children are walked from the top of the Z order, so whichever of the list and the
        // browser comes first lies above the other.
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
// Starts with byte 0xFF followed by 'A'.
const std::string kOdd = "\xFF\x41" + G("奇怪【答】");  // not valid GBK: must survive byte for byte

TEST_F(WindowTest, StartsAsDescribedWithTheBuiltInBankListed) {
    EXPECT_EQ(caption(), W("[发布于砚舟软件站]问渊[纯人工核对录入]"));
    TextArray builtIn = BuiltInBankLines();
    // 3399 lines are expected from the built-in bank, and none is selected at start.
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
    // The window is centred: on a 1920-pixel-wide screen its left edge is (1920 - 655) / 2 = 632.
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
        // The rectangle's two corners are converted as two points from screen coordinates to the
        // parent's client area.
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, p.area.left) << p.id;
        EXPECT_EQ(r.top, p.area.top) << p.id;
        EXPECT_EQ(r.right - r.left, p.area.right) << p.id;
        EXPECT_EQ(r.bottom - r.top, p.area.bottom) << p.id;
    }
}

// Tab from the list, the search box itself, or an info control each ends in the search box.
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
    // WM_ACTIVATE is sent directly, so the window keeps the focus it had when deactivated and
    // restores it on activation, overriding the later SetFocus.
    SendMessageW(window->hwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(searchBox());
    SendMessageW(window->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), list());
}

TEST_F(WindowTest, CopyAndPasteTypeTheirKeysIntoTheSearchBox) {
    search("泸定桥");
    SetFocus(searchBox());
    SendMessageW(searchBox(), EM_SETSEL, 0, -1);
    chooseMenuItem(searchBox(), kCopy);
    // The clipboard may be written after the menu closes, so the test waits up to five seconds for
    // it.
    ASSERT_TRUE(WaitFor(window.get(), [] { return ClipboardText() == W("泸定桥"); }, 5000));
    search("");
    chooseMenuItem(searchBox(), kPaste);
    ASSERT_TRUE(WaitFor(window.get(), [&] { return text(kSearchBox) == W("泸定桥"); }, 5000));
    // Extra pumps give a second paste a chance to appear before the check.
    for (int i = 0; i < 10; ++i) pump();
    EXPECT_EQ(text(kSearchBox), W("泸定桥")) << "pasted once";
}

TEST_F(WindowTest, SearchListsHitsAndAClickShowsTheAnswer) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n" + kVerse + "\r\n", kLuding);
    EXPECT_EQ(text(kInfo2), L"1");

    search("泸定桥");
    // The custom bank's hit comes first, with its prefix, then the main bank's line.
    EXPECT_EQ(items(), (std::vector<std::wstring>{W("(自定义)泸定桥在我国哪个省境内?【四川】"), Wide(kLuding)}));
    EXPECT_EQ(text(kInfo4), W("共2个"));
    clickItem(1);
    EXPECT_EQ(SelectedItem(list()), 1);
    EXPECT_EQ(caption(), W("答案:四川"));
    EXPECT_EQ(text(kSearchBox), Wide(kLuding));
    DWORD start = 0, end = 0;
    SendMessageW(searchBox(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The caret stands after the last character: start and end both equal the text length.
    EXPECT_EQ(start, text(kSearchBox).size());
    EXPECT_EQ(end, start);

    // Lower-case initials are upper-cased in the box and match the verse by the first letters of
    // its words.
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
    // The query is the searched text percent-encoded as bytes after the host set in SetUp.
    const std::wstring address = L"http://127.0.0.1:9/baidu?word=%B3%C9%B6%BC";
    ASSERT_TRUE(WaitFor(window.get(), [&] { return window->browserAddress() == address; }));
    // Without a browser control the address goes to the desktop's "open", which is recorded
    // exactly once.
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
    // The typed full-width comma is saved as an ASCII comma, and the new line is appended at the
    // end.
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
    // The modified question leaves its old place and is written after the others.
    bank = kOdd + "\r\n" + kNano + "\r\n" + G("新的题目,【答】\r\n泸定桥在四川【对】\r\n");
    EXPECT_EQ(dir.read(saved), bank);

    search("");
    ASSERT_EQ(ItemText(list(), 0), Wide(kOdd));
    clickItem(0);
    // The box keeps the bank's bytes, so the 0xFF byte comes back unchanged.
    EXPECT_EQ(window->Text(EditBox::Search), kOdd) << "the bytes the box was given";
    clickItem(1);
    // Only the second click of a double click deletes, removing the item at once and clearing the
    // selection.
    clickItem(1, WM_LBUTTONDBLCLK);  // the second click of a double click deletes, at once
    EXPECT_EQ(ItemCount(list()), 3);
    EXPECT_EQ(SelectedItem(list()), -1);
    EXPECT_EQ(caption(), Wide(G("删除题目:") + kNano));
    bank = kOdd + "\r\n" + G("新的题目,【答】\r\n泸定桥在四川【对】\r\n");
    EXPECT_EQ(dir.read(saved), bank);

    // Removing the saved file shows the save button writes the same bytes again.
    fs::remove(dir.at(saved));
    click(kSaveBankButton);
    EXPECT_EQ(dir.read(saved), bank);
}

TEST_F(WindowTest, EveryMenuChoiceRunsOnce) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n");

    search("新题【答】");
    chooseMenuItem(searchBox(), kAddQuestion);
    // Adding from the search box menu grows the bank from two lines to three, once.
    EXPECT_EQ(Globals().Bank.size(), 3u);

    search("泸定桥");
    clickItem(0);
    listMenu(kRecord);
    EXPECT_TRUE(isOutcome(kInfo5, "成功添加"));
    EXPECT_EQ(dir.read("记录添加的题目.txt"), kLuding + "\r\n");

    wy::testing::SetNextOpenFileName(Wide(write("more.txt", kVerse + "\r\n")));
    listMenu(kAppendBank);
    // The appended file brings one more line, giving four.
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
    // The right click lands on item 1, but the selection stays on item 0 while the box text is
    // normalised.
    PostMessageW(list(), WM_RBUTTONDOWN, MK_RBUTTON, ItemPoint(list(), 1));
    PostMessageW(list(), WM_KEYDOWN, VK_ESCAPE, 1);
    pump();
    // Leading and trailing spaces go, full-width letters and mark become ASCII, and letters are
    // upper-cased: "  ａｂｃ？ " becomes "ABC?".
    EXPECT_EQ(text(kSearchBox), L"ABC?");
    EXPECT_EQ(SelectedItem(list()), 0);
}

TEST_F(WindowTest, TheMenusOpenThreePixelsRightOfAndBelowTheMousePointer) {
    for (HWND target : {list(), searchBox(), control(kPicture)}) {
        // The cursor is read back after being set, since the system may place it differently.
        SetCursorPos(300, 200);
        POINT cursor;
        GetCursorPos(&cursor);
        RECT area = seeMenu(target).area;
        EXPECT_EQ(area.left, cursor.x + 3);
        EXPECT_EQ(area.top, cursor.y + 3);
    }
}

TEST_F(WindowTest, DuplicateRemovalRefillsTheList) {
    useBanks(kNano + "\r\n" + kLuding + "\r\n" + kNano + "\r\n");
    listMenu(kRemoveDuplicates);
    // Removal runs in the background; the test waits until it reports it has finished.
    ASSERT_TRUE(WaitFor(window.get(), [&] { return !window->shell().removalRunning(); }));
    // The first occurrence of each line keeps its place: nano, luding, nano becomes nano, luding.
    EXPECT_EQ(items(), (std::vector<std::wstring>{Wide(kNano), Wide(kLuding)}));
    EXPECT_TRUE(isOutcome(kInfo5, "操作成功"));
    EXPECT_TRUE(IsWindowEnabled(searchBox()));
}

TEST_F(WindowTest, TheBatchCheckSearchesLineByLine) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n");
    wy::testing::SetNextOpenFileName(Wide(write("batch.txt", G("泸定桥\r\n纳米\r\n"))));
    click(kBatchButton);
    // A batch of two lines starts at 0 of 2; each down step searches the next line.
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
    // A million lines go straight into the list, without loading a bank.
    window->SetItems(std::move(lines));
    pump();
    EXPECT_EQ(ItemCount(list()), 1000000);
    EXPECT_EQ(ItemText(list(), 999999), W("题目999999【答】"));
    // Scrolling to the last item, then clicking whatever is at the top, checks a far item still
    // answers.
    ListView_EnsureVisible(list(), 999999, FALSE);
    pump();
    clickItem(ListView_GetTopIndex(list()));
    EXPECT_EQ(caption(), W("答案:答"));
}

TEST_F(WindowTest, ThePictureShowsItsTipAndOpensTheToolsAllOff) {
    EXPECT_EQ(ToolTip(window->hwnd(), control(kPicture)), W("右键: 工具"));

    MenuSeen seen = seeMenu(control(kPicture));
    EXPECT_EQ(seen.items, (std::vector<std::wstring>{W("监视剪贴板"), W("截屏识别"), W("窗口置顶")}));
    // Nothing reads the screen here: 截屏识别 is greyed out.
    EXPECT_EQ(seen.states, (std::vector<UINT>{0, MF_GRAYED, 0}));
    EXPECT_FALSE(onTop());
    // The configuration file appears only after a toggle is chosen.
    EXPECT_FALSE(dir.exists("搜索器配置.ini")) << "a start and a look at the menu write nothing";
}

TEST_F(WindowTest, TheToolTogglesAreWrittenOnceAndSurviveARestart) {
    tools(kStayOnTop);
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
    tools(kWatchClipboard);
    // Both toggles are written under one section; a value of 1 means on.
    EXPECT_EQ(dir.read("搜索器配置.ini"), G("[问渊扩展]\r\n窗口置顶=1\r\n监视剪贴板=1\r\n"));

    restart();
    EXPECT_TRUE(onTop());
    EXPECT_EQ(seeMenu(control(kPicture)).states, (std::vector<UINT>{MF_CHECKED, MF_GRAYED, MF_CHECKED}));
    SetClipboardText(W("泸定桥在我国哪个省境内"));
    // After the restart the saved clipboard watch is on again and answers within a second.
    EXPECT_TRUE(WaitFor(window.get(), [&] { return text(kSearchBox) == W("泸定桥在我国哪个省境内"); }, 1000))
        << "watching again";
    EXPECT_TRUE(onTop()) << "still on top after coming up for the copied text";

    tools(kStayOnTop);
    EXPECT_FALSE(onTop());
    restart();
    EXPECT_FALSE(onTop());
    EXPECT_EQ(seeMenu(control(kPicture)).states, (std::vector<UINT>{MF_CHECKED, MF_GRAYED, 0}));
    EXPECT_EQ(dir.read("搜索器配置.ini"), G("[问渊扩展]\r\n窗口置顶=0\r\n监视剪贴板=1\r\n"));
}

TEST_F(WindowTest, CopiedTextIsSearchedButNotTheWindowsOwnCopy) {
    useBanks(kLuding + "\r\n" + kNano + "\r\n", kLuding);
    search("");
    const std::vector<std::wstring> before = items();
    SetClipboardText(W("纳米"));
    // idle gives the window time to react to the clipboard, proving nothing changed.
    idle();
    EXPECT_EQ(items(), before) << "not watching yet";

    tools(kWatchClipboard);
    // Minimised to show the copied text brings the window back.
    ShowWindow(window->hwnd(), SW_MINIMIZE);  // the user is in another program
    idle();                                   // and the window manager has seen it
    // A question as a quiz page gives it: options, full-width marks, a line break.
    SetClipboardText(W("泸定桥在我国哪个省境内？\nA.四川  B.云南"));
    const std::vector<std::wstring> approximate = {W("(近似)(自定义)泸定桥在我国哪个省境内?【四川】"),
                                                   W("(近似)泸定桥在我国哪个省境内?【四川】")};
    EXPECT_TRUE(WaitFor(window.get(), [&] { return items() == approximate; }, 1000));
    // The full-width question mark becomes ASCII, while the line break and spaces are dropped from
    // the box text.
    EXPECT_EQ(text(kSearchBox), W("泸定桥在我国哪个省境内?A.四川B.云南"));
    EXPECT_FALSE(IsIconic(window->hwnd()));
    // The window may be put on top briefly to come forward, but must not stay there.
    EXPECT_FALSE(onTop()) << "above the others only for a moment";

    clickItem(1);
    EXPECT_EQ(caption(), W("答案:四川"));
    SetFocus(searchBox());
    SendMessageW(searchBox(), EM_SETSEL, 0, -1);
    chooseMenuItem(searchBox(), kCopy);
    ASSERT_TRUE(WaitFor(window.get(), [&] { return ClipboardText() == approximate[1]; }, 5000));
    idle();
    // The window's own copy is not searched: a search would have reset the caption, and it stays
    // as the answer.
    EXPECT_EQ(caption(), W("答案:四川")) << "a search would have put the title back";

    tools(kWatchClipboard);  // off again
    SetClipboardText(W("纳米"));
    idle();
    EXPECT_EQ(caption(), W("答案:四川"));
}

// The usage box is closed by a timer that runs inside its modal loop.
std::wstring boxTitle, boxText;

// Enumeration callback that finds the thread's dialog window, keeps its title and text, posts OK,
// and stops.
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
    // The timer fires inside the message box's modal loop, which blocks the button click until the
    // box is closed.
    UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), CloseMessageBox, 0);
    });
    click(kUsageButton);
    KillTimer(nullptr, timer);
    // rfind at position 0 returns 0 only when the title starts with the expected text.
    EXPECT_EQ(boxTitle.rfind(W("作者及软件更新:扣扣"), 0), 0u);
    EXPECT_NE(boxText.find(L"STBWS"), std::wstring::npos);
}

// Closing posts a quit message with code 0, which Pump keeps, and destroys the window.
TEST_F(WindowTest, ClosingEndsTheLoopWithExitCodeZero) {
    HWND hwnd = window->hwnd();
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    int code = -1;
    Pump(window.get(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
