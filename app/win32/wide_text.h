// GBK <-> UTF-16 for the Windows window, through the program's own code page
// 936 table: the window shows Chinese right whatever the system's code page.
#pragma once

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

}  // namespace wy
