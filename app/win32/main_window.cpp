#include "app/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "app/win32/dialogs.h"
#include "app/win32/skin.h"
#include "app/win32/wide_text.h"
#include "text/files.h"

namespace wy {

namespace {

constexpr wchar_t kWindowClass[] = L"WenyuanWindow";
constexpr wchar_t kBrowserClass[] = L"WenyuanBrowser";
constexpr int kWindowWidth = 655, kWindowHeight = 350;
constexpr UINT kRunPosted = WM_APP + 1;  // tasks posted by other threads wait in the queue
constexpr UINT_PTR kTrimTimer = 1;       // 时钟1
constexpr UINT_PTR kClipboardTimer = 2;  // tries the clipboard again while another program holds it
constexpr int kClipboardTries = 10;
// Only the start of a copied text is searched, so a whole copied page is cut
// before it is converted.
constexpr std::size_t kClipboardChars = 4096;
constexpr int kIconResource = 1, kPictureResource = 2;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterClasses(WNDPROC windowProc) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterGroupBoxClass(Instance());
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = Instance();
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = kBrowserClass;
    RegisterClassExW(&c);
    c.lpfnWndProc = windowProc;
    c.lpszClassName = kWindowClass;
    c.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(kIconResource));
    c.hIconSm = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    RegisterClassExW(&c);
}

// Tabs in an item are shown as spaces up to the next multiple of eight.
std::wstring ExpandTabs(std::wstring text) {
    for (std::size_t i = text.find(L'\t'); i != std::wstring::npos; i = text.find(L'\t', i)) {
        std::size_t width = 8 - i % 8;
        text.replace(i, 1, width, L' ');
        i += width;
    }
    return text;
}

// The start of the text on the clipboard, at most limit characters; nullopt
// while another program holds the clipboard open.
std::optional<std::wstring> ClipboardText(HWND hwnd, std::size_t limit) {
    if (!OpenClipboard(hwnd)) return std::nullopt;
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text.assign(chars, wcsnlen(chars, std::min(GlobalSize(data) / sizeof(wchar_t), limit)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

int ShiftState() {
    return (GetKeyState(VK_CONTROL) < 0 ? 1 : 0) | (GetKeyState(VK_SHIFT) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

}  // namespace

MainWindow::MainWindow(std::string programDirectory) {
    RegisterClasses(WindowProc);
    shell_ = std::make_unique<Shell>(*this, programDirectory.empty() ? ProgramDirectory() : std::move(programDirectory));
    int left = (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
    CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                              WS_CLIPCHILDREN,
                    left, top, kWindowWidth, kWindowHeight, nullptr, nullptr, Instance(), this);
    postTarget_ = hwnd_;
    buildControls();
    SetTimer(hwnd_, kTrimTimer, 1000, nullptr);
}

MainWindow::~MainWindow() {
    shell_.reset();
    if (hwnd_) DestroyWindow(hwnd_);
    if (largeFont_) DeleteObject(largeFont_);
    if (picture_) DeleteObject(picture_);
}

HWND MainWindow::add(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int id, RECT area) {
    HWND hwnd = CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, area.left, area.top, area.right,
                                area.bottom, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(),
                                nullptr);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    return hwnd;
}

HWND MainWindow::control(ControlId id) const {
    if (HWND direct = GetDlgItem(hwnd_, id)) return direct;
    for (int group = kGroup1; group <= kGroup5; ++group) {
        if (HWND inside = GetDlgItem(GetDlgItem(hwnd_, group), id)) return inside;
    }
    return nullptr;
}

void MainWindow::buildControls() {
    largeFont_ = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");

    // SS_NOTIFY: the picture takes its clicks (a right click opens the tools).
    HWND picture = add(hwnd_, WC_STATICW, L"", SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY, kPicture, {0, 1, 30, 30});
    picture_ = static_cast<HBITMAP>(LoadImageW(Instance(), MAKEINTRESOURCEW(kPictureResource), IMAGE_BITMAP, 0, 0, 0));
    SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
    SetWindowPos(picture, nullptr, 0, 1, 30, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowSubclass(picture, PictureProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // The tip has no owner window: an owned one, always on top, keeps its
    // owner from going on top of the others (窗口置顶) under some systems.
    // The window destroys it with itself.
    pictureTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  Instance(), nullptr);
    TTTOOLINFOW tip{};
    tip.cbSize = sizeof tip;
    tip.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tip.hwnd = hwnd_;
    tip.uId = reinterpret_cast<UINT_PTR>(picture);
    tip.lpszText = const_cast<wchar_t*>(L"右键: 工具");
    SendMessageW(pictureTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tip));

    const DWORD status = WS_BORDER | ES_CENTER | ES_AUTOHSCROLL | ES_READONLY;
    searchBox_ = add(hwnd_, WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, kSearchBox,
                     {30, 1, 400, 30});
    SendMessageW(searchBox_, WM_SETFONT, reinterpret_cast<WPARAM>(largeFont_), FALSE);
    SendMessageW(searchBox_, EM_SETLIMITTEXT, 0, 0);
    SetText(EditBox::Search, GbkOf(L"输入题目概要按回车搜索(支持语句首拼音搜索)"));
    SetWindowSubclass(searchBox_, SearchBoxProc, 0, reinterpret_cast<DWORD_PTR>(this));
    info_[3] = add(hwnd_, WC_EDITW, L"", status, kInfo4, {430, 1, 70, 30});

    listBox_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"列表框",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | LVS_REPORT | LVS_NOCOLUMNHEADER |
                                   LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                               0, 32, 500, 280, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListBox)),
                               Instance(), nullptr);
    SendMessageW(listBox_, WM_SETFONT, reinterpret_cast<WPARAM>(largeFont_), FALSE);
    ListView_SetExtendedListViewStyle(listBox_, LVS_EX_FULLROWSELECT);
    ListView_SetBkColor(listBox_, kBlack);
    ListView_SetTextBkColor(listBox_, kBlack);
    ListView_SetTextColor(listBox_, kYellow);
    RECT inside;
    GetClientRect(listBox_, &inside);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = inside.right - GetSystemMetrics(SM_CXVSCROLL);
    ListView_InsertColumn(listBox_, 0, &column);
    SetWindowSubclass(listBox_, ListBoxProc, 0, reinterpret_cast<DWORD_PTR>(this));

    browserHost_ = add(hwnd_, kBrowserClass, L"超文本浏览框", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, kBrowser,
                       {0, 34, 500, 280});
    browser_.Create(browserHost_, [this] { Post([this] { shell_->RedirectNewWindow(); }); });

    auto group = [this](const wchar_t* title, int id, RECT area) {
        return add(hwnd_, kGroupBoxClass, title, WS_CLIPSIBLINGS, id, area);
    };
    auto button = [this](HWND parent, const wchar_t* text, int id, RECT area) {
        add(parent, WC_BUTTONW, text, BS_PUSHBUTTON | BS_OWNERDRAW, id, area);
    };
    HWND group5 = group(L"信息", kGroup5, {502, 2, 140, 45});
    info_[4] = add(group5, WC_EDITW, L"", status, kInfo5, {4, 17, 132, 24});

    HWND group4 = group(L"题库", kGroup4, {502, 50, 140, 70});
    info_[1] = add(group4, WC_EDITW, L"", status, kInfo2, {4, 15, 65, 24});
    button(group4, L"自定题库", kCustomBankButton, {71, 15, 65, 24});
    button(group4, L"添加搜索框题目到题库", kAddQuestionButton, {4, 42, 132, 24});

    HWND group1 = group(L"处理", kGroup1, {504, 123, 140, 70});
    info_[0] = add(group1, WC_EDITW, L"0/0", status, kInfo1, {4, 15, 65, 24});
    button(group1, L"上", kBatchUpButton, {71, 15, 32, 24});
    button(group1, L"下", kBatchDownButton, {104, 15, 32, 24});
    button(group1, L"核对题库(批量搜索)", kBatchButton, {4, 42, 132, 24});

    HWND group3 = group(L"设置", kGroup3, {504, 196, 140, 70});
    info_[2] = add(group3, WC_EDITW, L"", status, kInfo3, {4, 15, 65, 24});
    button(group3, L"更换题库", kReplaceBankButton, {71, 15, 65, 24});
    button(group3, L"保存列表中题库", kSaveBankButton, {4, 41, 132, 24});

    HWND group2 = group(L"官方", kGroup2, {504, 269, 140, 45});
    button(group2, L"查看更新", kUpdateButton, {4, 17, 65, 24});
    button(group2, L"使用说明", kUsageButton, {71, 17, 65, 24});

    SkinEditBox(searchBox_);
    for (HWND box : info_) SkinEditBox(box);
}

// ---------------------------------------------------------------- events

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->handle(message, w, l) : DefWindowProcW(hwnd, message, w, l);
}

LRESULT MainWindow::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(w) == BN_CLICKED && l != 0) onCommand(LOWORD(w));
            return 0;
        case WM_NOTIFY:
            if (reinterpret_cast<NMHDR*>(l)->hwndFrom == listBox_) return handleListNotification(reinterpret_cast<NMHDR*>(l));
            break;
        case WM_DRAWITEM:
            DrawButton(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
            return TRUE;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            if (reinterpret_cast<HWND>(l) == control(kPicture)) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            HDC dc = reinterpret_cast<HDC>(w);
            SetTextColor(dc, kYellow);
            SetBkColor(dc, kBlack);
            return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
        }
        case WM_TIMER:
            if (w == kTrimTimer) shell_->TrimWorkingSet();
            if (w == kClipboardTimer) {
                KillTimer(hwnd_, kClipboardTimer);
                clipboardChanged();
            }
            return 0;
        case WM_CLIPBOARDUPDATE:
            clipboardTries_ = 0;
            clipboardChanged();
            return 0;
        case WM_ACTIVATE:
            // The focus leaves with the window and comes back to where it was.
            if (LOWORD(w) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            } else if (!HIWORD(w)) {
                SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : searchBox_);
            }
            return 0;
        case WM_SETFOCUS:
            SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : searchBox_);
            return 0;
        case kRunPosted:
            runPosted();
            return 0;
        case WM_CLOSE:
            // A running duplicate removal is told to stop; it works on its own
            // copy, so nothing of the bank is lost, and the window waits for it.
            shell_->StopWorkers();
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            postTarget_ = nullptr;
            KillTimer(hwnd_, kTrimTimer);
            WatchClipboard(false);
            DestroyWindow(pictureTip_);
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            hwnd_ = nullptr;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, w, l);
}

void MainWindow::onCommand(int id) {
    Shell& s = *shell_;
    switch (id) {
        case kCustomBankButton: s.ChooseCustomBank(); break;
        case kAddQuestionButton: s.AddQuestion(); break;
        case kBatchUpButton: s.BatchPrevious(); break;
        case kBatchDownButton: s.BatchNext(); break;
        case kBatchButton: s.LoadBatchList(); break;
        case kReplaceBankButton: s.ReplaceBank(); break;
        case kSaveBankButton: s.SaveBank(); break;
        case kUpdateButton: s.OpenUpdatePage(); break;
        case kUsageButton: s.ShowUsage(); break;
        default: break;
    }
}

LRESULT MainWindow::handleListNotification(NMHDR* header) {
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
            if ((item.mask & LVIF_TEXT) && item.iItem >= 0 && static_cast<std::size_t>(item.iItem) < items_.size()) {
                itemShown_ = ExpandTabs(Wide(items_[static_cast<std::size_t>(item.iItem)]));
                item.pszText = itemShown_.data();
            }
            return 0;
        }
        case LVN_ODFINDITEMW:
            return -1;  // no type-ahead search through a million lines
        case LVN_ITEMCHANGED: {
            auto* change = reinterpret_cast<NMLISTVIEW*>(header);
            if (change->iItem >= 0 && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
                answeredThisClick_ = true;
                shell_->ShowAnswer();
            }
            return 0;
        }
        case NM_DBLCLK:
            if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem >= 0) shell_->DeleteQuestion();
            return 0;
        default:
            return 0;
    }
}

LRESULT CALLBACK MainWindow::SearchBoxProc(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    switch (message) {
        case WM_KEYDOWN: {
            LRESULT result = DefSubclassProc(hwnd, message, w, l);  // the box handles every key as usual
            self->shell_->RunSearch(static_cast<int>(w), ShiftState());
            return result;
        }
        case WM_CHAR:
            // Enter, Esc and Tab have no character in a one-line box (no beep).
            if (w == L'\r' || w == L'\n' || w == 0x1B || w == L'\t') return 0;
            break;
        case WM_RBUTTONDOWN: {
            LRESULT result = DefSubclassProc(hwnd, message, w, l);
            self->shell_->ShowSearchBoxMenu();
            return result;
        }
        case WM_CONTEXTMENU:
            return 0;  // the box's own edit menu is replaced by 搜索框菜单
        case WM_LBUTTONDBLCLK: {
            LRESULT result = DefSubclassProc(hwnd, message, w, l);
            self->shell_->ClearSearchBox();
            return result;
        }
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, w, l);
}

LRESULT CALLBACK MainWindow::ListBoxProc(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    switch (message) {
        case WM_RBUTTONDOWN:
            // The menu acts on the item selected before: the press selects nothing.
            SetFocus(hwnd);
            self->shell_->ShowListMenu();
            return 0;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            return 0;
        case WM_LBUTTONDOWN: {
            // A click on an item shows its answer, also when it was selected already.
            self->answeredThisClick_ = false;
            LRESULT result = DefSubclassProc(hwnd, message, w, l);
            LVHITTESTINFO hit{};
            hit.pt = {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
            int index = ListView_HitTest(hwnd, &hit);
            if (!self->answeredThisClick_ && index >= 0 && index == self->SelectedIndex()) self->shell_->ShowAnswer();
            return result;
        }
        default:
            return DefSubclassProc(hwnd, message, w, l);
    }
}

LRESULT CALLBACK MainWindow::PictureProc(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    if (message == WM_RBUTTONDOWN) {
        reinterpret_cast<MainWindow*>(data)->shell_->ShowToolsMenu();
        return 0;
    }
    return DefSubclassProc(hwnd, message, w, l);
}

bool MainWindow::PreTranslate(const MSG& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && hwnd_ && (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) {
        SetFocus(searchBox_);
        return true;
    }
    return false;
}

void MainWindow::runPosted() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(postedMutex_);
        tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
}

// ---------------------------------------------------------------- the window as the shell sees it

HWND MainWindow::editBox(EditBox box) const {
    switch (box) {
        case EditBox::Search: return searchBox_;
        case EditBox::Info1: return info_[0];
        case EditBox::Info2: return info_[1];
        case EditBox::Info3: return info_[2];
        case EditBox::Info4: return info_[3];
        case EditBox::Info5: return info_[4];
    }
    return searchBox_;
}

void MainWindow::SetCaption(std::string_view text) { SetWindowTextW(hwnd_, Wide(text).c_str()); }

void MainWindow::Raise(Layer layer) {
    HWND raised = layer == Layer::ListBox ? listBox_ : browserHost_;
    SetWindowPos(raised, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(raised, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

std::string MainWindow::Text(EditBox box) const {
    std::wstring text = WindowText(editBox(box));
    if (box == EditBox::Search && text == searchShown_) return searchBytes_;
    return GbkOf(text);
}

void MainWindow::SetText(EditBox box, std::string_view text) {
    std::wstring shown = Wide(text);
    if (box == EditBox::Search) {
        searchBytes_ = std::string(text);
        searchShown_ = shown;
    }
    SetWindowTextW(editBox(box), shown.c_str());
}

void MainWindow::SetEnabled(EditBox box, bool enabled) { EnableWindow(editBox(box), enabled); }

void MainWindow::SetSelectionStart(EditBox box, int start) {
    HWND edit = editBox(box);
    int at = start < 0 ? GetWindowTextLengthW(edit) : start;
    SendMessageW(edit, EM_SETSEL, at, at);
}

int MainWindow::SelectedIndex() const { return ListView_GetNextItem(listBox_, -1, LVNI_SELECTED); }

int MainWindow::ItemCount() const { return static_cast<int>(items_.size()); }

std::string MainWindow::ItemText(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return {};
    return std::string(items_[static_cast<std::size_t>(index)]);
}

// The list never selects an item by itself: after a removal or a refill
// nothing is selected and no item has the focus mark. Only the items that
// have them are changed: a change of every item would visit a million.
void MainWindow::selectNothing() {
    for (int mark : {LVNI_SELECTED, LVNI_FOCUSED}) {
        int index = ListView_GetNextItem(listBox_, -1, mark);
        if (index >= 0) ListView_SetItemState(listBox_, index, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    SendMessageW(listBox_, LVM_SETSELECTIONMARK, 0, -1);
}

void MainWindow::updateItemCount(DWORD flags) {
    ListView_SetItemCountEx(listBox_, static_cast<int>(items_.size()), flags);
    InvalidateRect(listBox_, nullptr, TRUE);
}

void MainWindow::AppendItem(std::string_view text) {
    items_.add(text);
    updateItemCount(LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
}

void MainWindow::DeleteItem(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
    selectNothing();
    items_.removeAt(static_cast<std::size_t>(index));
    updateItemCount(LVSICF_NOSCROLL);
}

void MainWindow::ReplaceItem(int index, std::string_view text) {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
    items_.replaceAt(static_cast<std::size_t>(index), text);
    ListView_RedrawItems(listBox_, index, index);
}

void MainWindow::ClearItems() { SetItems({}); }

void MainWindow::SetItems(TextArray items) {
    selectNothing();
    items_ = std::move(items);
    updateItemCount(0);
    if (!items_.empty()) ListView_EnsureVisible(listBox_, 0, FALSE);
}

std::string MainWindow::AskFileName(int, std::string_view fileName, std::string_view filter) {
    return GbkOf(AskOpenFileName(hwnd_, Wide(fileName), Wide(filter)));
}

int MainWindow::PopUpMenu(Menu menu, const std::vector<std::string>& items) {
    std::vector<MenuItem> plain;
    for (const std::string& item : items) plain.push_back({item});
    return PopUpCheckMenu(menu, plain);
}

int MainWindow::PopUpCheckMenu(Menu, const std::vector<MenuItem>& items) { return wy::PopUpMenu(hwnd_, items); }

void MainWindow::ShowMessageBox(std::string_view text, int flags, std::string_view title) {
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), static_cast<UINT>(flags));
}

void MainWindow::SetBrowserAddress(std::string_view address) {
    // The address is already percent-encoded ASCII: it goes on as it is.
    browserAddress_.assign(address.begin(), address.end());
    if (browserAddress_.find(L"://") == std::wstring::npos) browserAddress_.insert(0, L"http://");
    if (browser_.created()) {
        browser_.Navigate(browserAddress_);
    } else {
        wy::OpenAddress(browserAddress_);
    }
}

std::string MainWindow::BrowserStatusText() const { return GbkOf(browser_.statusText()); }

void MainWindow::SimulateKeys(int key1, int key2) {
    INPUT input[4] = {};
    int keys[4][2] = {{key1, 0}, {key2, 0}, {key1, KEYEVENTF_KEYUP}, {key2, KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = static_cast<WORD>(keys[i][0]);
        input[i].ki.dwFlags = static_cast<DWORD>(keys[i][1]);
    }
    SendInput(4, input, sizeof(INPUT));
}

void MainWindow::OpenAddress(std::string_view address) { wy::OpenAddress(Wide(address)); }

void MainWindow::Post(std::function<void()> task) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }
    if (HWND target = postTarget_) PostMessageW(target, kRunPosted, 0, 0);
}

// ---------------------------------------------------------------- the tools

void MainWindow::WatchClipboard(bool on) {
    if (on == watchingClipboard_) return;
    if (on) {
        watchingClipboard_ = AddClipboardFormatListener(hwnd_);
    } else {
        RemoveClipboardFormatListener(hwnd_);
        KillTimer(hwnd_, kClipboardTimer);
        watchingClipboard_ = false;
    }
}

// Text another program put on the clipboard is searched; the window's own
// copies (复制选中, or Ctrl+C in its boxes) are not: their owner is a window
// of this process.
void MainWindow::clipboardChanged() {
    if (!watchingClipboard_) return;
    DWORD ownerProcess = 0;
    if (HWND owner = GetClipboardOwner()) GetWindowThreadProcessId(owner, &ownerProcess);
    if (ownerProcess == GetCurrentProcessId()) return;
    std::optional<std::wstring> text = ClipboardText(hwnd_, kClipboardChars);
    if (!text) {
        // The program that changed it still holds it open: try again shortly.
        if (++clipboardTries_ < kClipboardTries) SetTimer(hwnd_, kClipboardTimer, 30, nullptr);
        return;
    }
    if (!text->empty()) shell_->SearchCapturedText(GbkOf(*text));
}

void MainWindow::SetStayOnTop(bool on) {
    stayOnTop_ = on;
    SetWindowPos(hwnd_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Above every other window for a moment, then back among the others unless
// it stays on top: the window is seen, and the keyboard stays with the
// program the user is in.
void MainWindow::ShowAboveOthers() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, flags);
    if (!stayOnTop_) SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

}  // namespace wy
