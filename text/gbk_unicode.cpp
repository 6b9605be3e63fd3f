#include "text/gbk_unicode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace wy {

namespace {

#include "text/cp936_table.inc"

constexpr int kTrailCount = 191;  // trail bytes 0x40..0xFE

char16_t DecodePair(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
    return kCp936ToUnicode[(lead - 0x81) * kTrailCount + (trail - 0x40)];
}

// Reverse table, built once: UTF-16 unit -> GBK pair (0 = none).
const std::array<std::uint16_t, 0x10000>& EncodeTable() {
    static const auto table = [] {
        auto t = std::make_unique<std::array<std::uint16_t, 0x10000>>();
        t->fill(0);
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                char16_t u = DecodePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
                if (u != 0 && (*t)[u] == 0) (*t)[u] = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
        return t;
    }();
    return *table;
}

// Writes c as UTF-8 at p and returns the end of what it wrote (1 to 4 bytes).
[[gnu::always_inline]] inline char* PutUtf8(char* p, char32_t c) {
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

constexpr char32_t kBroken = 0xFFFFFFFF;

// Decodes one UTF-8 character at i and moves i past it; a broken sequence
// gives kBroken and moves one byte on.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    std::size_t extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return kBroken;
    }
    char32_t c = b & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        unsigned char cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return kBroken;
        }
        c = c << 6 | (cont & 0x3F);
    }
    i += extra + 1;
    return c;
}

// Calls emit with each character of the GBK text; bytes that are not valid
// GBK give U+FFFD.
template <typename Emit>
void DecodeGbk(std::string_view gbk, Emit&& emit) {
    for (std::size_t i = 0; i < gbk.size();) {
        unsigned char b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            emit(b);
            ++i;
            continue;
        }
        char16_t u = i + 1 < gbk.size() ? DecodePair(b, static_cast<unsigned char>(gbk[i + 1])) : 0;
        if (u != 0) {
            emit(u);
            i += 2;
        } else {
            emit(0xFFFD);
            // Keep an ASCII byte after a broken lead byte visible as itself.
            i += (i + 1 < gbk.size() && static_cast<unsigned char>(gbk[i + 1]) >= 0x80) ? 2 : 1;
        }
    }
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    AppendGbkAsUtf8(out, gbk);
    return out;
}

// The UTF-8 of every GBK pair, built once: its bytes as they are written,
// and their count in the fourth byte; 0 for a pair that is not GBK.
const std::array<std::uint32_t, 0x10000>& Utf8Table() {
    static const auto table = [] {
        auto t = std::make_unique<std::array<std::uint32_t, 0x10000>>();
        t->fill(0);
        for (unsigned pair = 0x8100; pair <= 0xFFFF; ++pair) {
            const char16_t u = DecodePair(static_cast<unsigned char>(pair >> 8), static_cast<unsigned char>(pair));
            if (u == 0) continue;
            char bytes[4] = {};
            bytes[3] = static_cast<char>(PutUtf8(bytes, u) - bytes);  // two or three
            std::memcpy(&(*t)[pair], bytes, 4);
        }
        return t;
    }();
    return *table;
}

static_assert(std::endian::native == std::endian::little, "Utf8Table's count is read as the top byte");

void AppendGbkAsUtf8(std::string& out, std::string_view gbk) {
    // A piece at a time into a buffer with room for its longest result (a
    // byte becomes at most three: a broken lead byte becomes U+FFFD), then
    // appended: cheaper than making room in `out` first, which clears it.
    constexpr std::size_t kPiece = 512;
    char buffer[3 * (kPiece + 1) + 4];
    const auto& table = Utf8Table();
    std::size_t i = 0;
    // Every character from the table, a pair's four bytes written at once
    // (it has room for six); from the first pair that is not GBK, and for a
    // last byte, the careful way.
    while (i + 1 < gbk.size()) {
        const std::size_t end = std::min(gbk.size() - 1, i + kPiece);
        char* p = buffer;
        while (i < end) {
            const auto b = static_cast<unsigned char>(gbk[i]);
            if (b < 0x80) {
                *p++ = static_cast<char>(b);
                ++i;
                continue;
            }
            const std::uint32_t entry = table[b << 8 | static_cast<unsigned char>(gbk[i + 1])];
            if (entry == 0) break;
            std::memcpy(p, &entry, 4);
            p += entry >> 24;  // the fourth byte, as the bytes stand in memory
            i += 2;
        }
        out.append(buffer, static_cast<std::size_t>(p - buffer));
        if (i < end) break;
    }
    if (i < gbk.size()) {
        DecodeGbk(gbk.substr(i), [&out](char16_t c) {
            char bytes[4];
            out.append(bytes, static_cast<std::size_t>(PutUtf8(bytes, c) - bytes));
        });
    }
}

std::u16string GbkToUtf16(std::string_view gbk) {
    std::u16string out;
    out.reserve(gbk.size());
    DecodeGbk(gbk, [&out](char16_t c) { out.push_back(c); });
    return out;
}

std::string Utf16ToGbkLossy(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 2);
    const auto& table = EncodeTable();
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char16_t c = utf16[i];
        std::uint16_t pair = c < 0x80 ? 0 : table[c];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (pair != 0) {
            out.push_back(static_cast<char>(pair >> 8));
            out.push_back(static_cast<char>(pair & 0xFF));
        } else {
            out.push_back('?');
            // A surrogate pair is one character, and one '?'.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) ++i;
        }
    }
    return out;
}

Utf8ToGbkResult Utf8ToGbk(std::string_view utf8) {
    Utf8ToGbkResult r;
    r.text.reserve(utf8.size());
    const auto& table = EncodeTable();
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t start = i;
        char32_t c = NextUtf8(utf8, i);
        if (c < 0x80) {
            r.text.push_back(static_cast<char>(c));
            continue;
        }
        std::uint16_t pair = c < 0x10000 ? table[c] : 0;
        if (pair == 0) {
            r.ok = false;
            r.unmappable = c == kBroken ? 0xFFFD : c;
            if (c != kBroken) r.unmappableUtf8 = std::string(utf8.substr(start, i - start));
            return r;
        }
        r.text.push_back(static_cast<char>(pair >> 8));
        r.text.push_back(static_cast<char>(pair & 0xFF));
    }
    return r;
}

std::string Utf8ToGbkLossy(std::string_view utf8) {
    std::string out;
    const auto& table = EncodeTable();
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = NextUtf8(utf8, i);
        std::uint16_t pair = c < 0x80 ? 0 : c < 0x10000 ? table[c] : 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (pair == 0) {
            out.push_back('?');
        } else {
            out.push_back(static_cast<char>(pair >> 8));
            out.push_back(static_cast<char>(pair & 0xFF));
        }
    }
    return out;
}

}  // namespace wy
