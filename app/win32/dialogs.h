// The open-file dialog, the popup menus, the message box and the desktop
// shell's "open".
//
// A native file dialog cannot be driven by a test, and opening an address
// starts another program: both sit behind small seams that tests prime.
// Menus and the message box are always the real ones.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/window.h"

namespace wy {

// Shows the open-file dialog owned by the window and returns its file name
// property: the name the user confirmed (it need not exist), or the preset
// when the user cancels. The filter is "name|pattern|name|pattern...".
std::wstring AskOpenFileName(HWND owner, const std::wstring& preset, const std::wstring& filter);

// Shows the menu with its top-left corner 3 pixels right of and below the
// mouse cursor, owned by the window: checked items with their check mark,
// disabled ones greyed out. Returns the index of the chosen item once it has
// closed, or -1 when it was dismissed. Nothing is posted to the window: the
// caller runs the choice, once.
int PopUpMenu(HWND owner, const std::vector<MenuItem>& items);

// Asks the desktop shell to open the address with its default handler.
void OpenAddress(const std::wstring& address);

namespace testing {
// The next AskOpenFileName returns this name without showing anything;
// std::nullopt stands for a cancel.
void SetNextOpenFileName(std::optional<std::wstring> name);
// OpenAddress records addresses here instead of opening them (nullptr: opens).
void RecordOpenedAddresses(std::vector<std::wstring>* sink);
}  // namespace testing

}  // namespace wy
