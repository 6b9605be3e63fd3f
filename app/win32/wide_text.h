// GBK <-> UTF-16 for the Windows window, through the program's own code page
// 936 table: the window shows Chinese right whatever the system's code page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "text/gbk_unicode.h"

namespace wy {

// Bytes that are not valid GBK become U+FFFD (display only).
inline std::wstring Wide(std::string_view gbk) {
    std::u16string text = GbkToUtf16(gbk);
    return {text.begin(), text.end()};
}

// Characters GBK cannot hold become '?'.
inline std::string GbkOf(std::wstring_view text) {
    return Utf16ToGbkLossy({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

// The text of a window or control.
inline std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace wy
