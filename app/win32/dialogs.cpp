/*
 * Implements the Windows file dialog, popup menus and shell open, each behind a small test seam. A
 * name primed through testing::SetNextOpenFileName replaces the next dialog once. An address sink
 * set through testing::RecordOpenedAddresses stands in for the shell call until it is reset to
 * nullptr.
 */
#include "app/win32/dialogs.h"

#include <commdlg.h>
#include <shellapi.h>

#include "app/win32/wide_text.h"

namespace wy {

namespace {
// A one-shot flag: the next AskOpenFileName uses up the primed name.
bool primedFileName = false;
std::optional<std::wstring> nextFileName;
std::vector<std::wstring>* openedAddresses = nullptr;
}  // namespace

std::wstring AskOpenFileName(HWND owner, const std::wstring& preset, const std::wstring& filter) {
    // A primed nullopt acts as a cancel and yields the preset.
    if (primedFileName) {
        primedFileName = false;
        return nextFileName.value_or(preset);
    }
    // The dialog wants the pairs separated by nulls and ended by two of them, so Text|*.txt
    // becomes Text\0*.txt\0\0.
    std::wstring filters = filter;
    for (wchar_t& c : filters) {
        if (c == L'|') c = L'\0';
    }
    filters.append(2, L'\0');
    std::vector<wchar_t> name(32768, L'\0');
    // The preset is copied, cut to 32767 characters, so a terminating null always remains in the
    // buffer.
    preset.copy(name.data(), name.size() - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    // Any name the user types reaches the caller, whether it exists or not.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn)) return preset;
    return name.data();
}

int PopUpMenu(HWND owner, const std::vector<MenuItem>& items) {
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        UINT flags = MF_STRING | (items[i].checked ? MF_CHECKED : 0) | (items[i].enabled ? 0 : MF_GRAYED);
        // Item i gets command id i + 1, because TrackPopupMenuEx returns 0 when the menu is
        // dismissed. Subtracting 1 below turns a dismissal into -1 and id 3 into index 2.
        AppendMenuW(menu, flags, i + 1, Wide(items[i].text).c_str());
    }
    POINT at{};
    GetCursorPos(&at);
    // The owner must be the foreground window, or the menu does not close
    // when the user clicks elsewhere.
    SetForegroundWindow(owner);
    int chosen = static_cast<int>(TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON |
                                                             TPM_RETURNCMD | TPM_NONOTIFY,
                                                   at.x + 3, at.y + 3, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);  // lets the menu close properly next time too
    DestroyMenu(menu);
    return chosen - 1;
}

void OpenAddress(const std::wstring& address) {
    // While a test sink is set, the address is only recorded and nothing is opened.
    if (openedAddresses) {
        openedAddresses->push_back(address);
        return;
    }
    ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace testing {
void SetNextOpenFileName(std::optional<std::wstring> name) {
    primedFileName = true;
    nextFileName = std::move(name);
}
void RecordOpenedAddresses(std::vector<std::wstring>* sink) { openedAddresses = sink; }
}  // namespace testing

}  // namespace wy
