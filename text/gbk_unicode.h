// GBK <-> UTF-8 conversion, used only where a person or the OS sees a text:
// widgets, the terminal and file names. Stored texts stay GBK bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wy {

// Bytes that are not valid GBK become U+FFFD; this is for display only.
std::string GbkToUtf8(std::string_view gbk);
// Appends GbkToUtf8(gbk) to out, for writers that gather many texts. A long
// text goes faster than its lines one by one: where the processor has
// AVX-512, 64 bytes at a time.
void AppendGbkAsUtf8(std::string& out, std::string_view gbk);
// Whether AppendGbkAsUtf8 may use AVX-512 where the processor has it (the
// default); the tests try both ways.
void UseWideGbkToUtf8(bool use);

struct Utf8ToGbkResult {
    std::string text;              // the GBK bytes, valid when ok
    bool ok = true;
    char32_t unmappable = 0;       // the first character GBK cannot hold
    std::string unmappableUtf8;    // the same character, as UTF-8 (empty for broken UTF-8)
};
Utf8ToGbkResult Utf8ToGbk(std::string_view utf8);

// UTF-16, for the Windows API: bytes that are not valid GBK become U+FFFD.
std::u16string GbkToUtf16(std::string_view gbk);
// Characters GBK cannot hold (a surrogate pair counts as one) become '?'.
std::string Utf16ToGbkLossy(std::u16string_view utf16);

// Lossy form for places that must produce some path or text: characters GBK
// cannot hold become '?'.
std::string Utf8ToGbkLossy(std::string_view utf8);

}  // namespace wy
