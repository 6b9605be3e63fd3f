#include "search/pinyin.h"

#include <array>
#include <vector>

#include "data/embedded_data.h"
#include "text/gbk_text.h"

namespace wy {

namespace {

constexpr int kRows = 72, kColumns = 94;

int Index(unsigned char b1, unsigned char b2) {
    if (b1 < 0xB0 || b1 > 0xF7 || b2 < 0xA1 || b2 > 0xFE) return -1;
    return (b1 - 0xB0) * kColumns + (b2 - 0xA1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Walks the embedded table, one line per code point: "B0A1 啊 a", the
// readings after the character; a code point with no character is its hex
// alone. Calls take(index, readings) for each character of the table, with
// its readings as they stand on the line, separated by spaces.
template <typename Take>
void ForEachCharacter(Take&& take) {
    std::string_view data = PinyinData();
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        const std::string_view line = data.substr(0, end);
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
        if (line.size() < 4) continue;
        int code = 0;
        for (char c : line.substr(0, 4)) code = code < 0 || HexDigit(c) < 0 ? -1 : code << 4 | HexDigit(c);
        const int index =
            code < 0 ? -1 : Index(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code));
        const std::size_t from = line.find(' ', 5);  // past the hex and the character
        if (index >= 0 && from != std::string_view::npos) take(static_cast<std::size_t>(index), line.substr(from + 1));
    }
}

// Every reading of each character.
const std::array<std::vector<std::string>, kRows * kColumns>& Readings() {
    static const auto* table = [] {
        auto* t = new std::array<std::vector<std::string>, kRows * kColumns>();
        ForEachCharacter([t](std::size_t index, std::string_view readings) {
            for (std::string_view reading : Split(readings, " ")) {
                if (!reading.empty()) (*t)[index].emplace_back(reading);
            }
        });
        return t;
    }();
    return *table;
}

// The upper-case initial letter of each character's first reading, or 0: all
// that keys need, made without the readings themselves, which cost a search
// by pinyin a few tenths of a millisecond at start-up.
const std::array<char, kRows * kColumns>& Initials() {
    static const auto* table = [] {
        auto* t = new std::array<char, kRows * kColumns>{};
        ForEachCharacter([t](std::size_t index, std::string_view readings) {
            const std::size_t first = readings.find_first_not_of(' ');
            if (first != std::string_view::npos) (*t)[index] = static_cast<char>(readings[first] - 'a' + 'A');
        });
        return t;
    }();
    return *table;
}

std::string InitialOf(const std::string& reading) {
    if (reading.size() >= 2 && reading[1] == 'h' && (reading[0] == 'z' || reading[0] == 'c' || reading[0] == 's')) {
        return reading.substr(0, 2);
    }
    if (std::string_view("bpmfdtnlgkhjqxrzcsyw").find(reading[0]) != std::string_view::npos) {
        return reading.substr(0, 1);
    }
    return reading;  // no initial consonant: the whole final
}

}  // namespace

std::string PinyinOf(std::string_view text, int n) {
    if (text.size() < 2) return {};
    int index = Index(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]));
    if (index < 0) return {};
    const auto& readings = Readings()[static_cast<std::size_t>(index)];
    std::size_t k = n - 1 < 0 ? 0 : static_cast<std::size_t>(n - 1);
    if (k >= readings.size()) return {};
    return InitialOf(readings[k]);
}

void AppendPinyinInitials(std::string& out, std::string_view text, bool lowerCase) {
    const auto& initial = Initials();
    const char shift = lowerCase ? 'a' - 'A' : 0;
    for (std::size_t p = 0; p + 1 < text.size();) {
        if (!IsLeadByte(text[p])) {
            ++p;
            continue;
        }
        int index = Index(static_cast<unsigned char>(text[p]), static_cast<unsigned char>(text[p + 1]));
        if (index >= 0 && initial[static_cast<std::size_t>(index)]) {
            out.push_back(static_cast<char>(initial[static_cast<std::size_t>(index)] + shift));
        }
        p += 2;
    }
}

std::string PinyinInitials(std::string_view text) {
    std::string key;
    AppendPinyinInitials(key, text, false);
    return key;
}

}  // namespace wy
