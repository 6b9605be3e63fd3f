// A picture of a window as it stands on the screen, frame included.
#pragma once

#include <windows.h>

#include <string>

namespace wy {

// Saves what the screen shows of the window as a 24-bit BMP file.
bool SaveWindowPicture(HWND hwnd, const std::wstring& path);

}  // namespace wy
