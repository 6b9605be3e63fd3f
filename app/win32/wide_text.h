// GBK <-> UTF-16 for the Windows window, through the program's own code page
// 936 table: the window shows Chinese right whatever the system's code page.
#pragma once

#include <string>
#include <string_view>

namespace wy {

// Bytes that are not valid GBK become U+FFFD (display only).
std::wstring Wide(std::string_view gbk);
// Characters GBK cannot hold become '?'.
std::string GbkOf(std::wstring_view text);
// UTF-8, for addresses the browser reports.
std::string Utf8Of(std::wstring_view text);

}  // namespace wy
