// Checks every scanning operation against a reference that first cuts the
// text into a vector of characters and works on that vector.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bank/question_line.h"
#include "search/best_match.h"
#include "search/pinyin.h"
#include "search/search_list.h"
#include "text/files.h"
#include "text/gbk_text.h"
#include "text/gbk_unicode.h"

using namespace wy;

namespace {

using Chars = std::vector<std::string>;  // each element one character (a cut one has 1 byte)

Chars CharsOf(std::string_view t) {
    Chars out;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t w = (static_cast<unsigned char>(t[i]) >= 0x80 && i + 1 < t.size()) ? 2 : 1;
        out.emplace_back(t.substr(i, w));
        i += w;
    }
    return out;
}

bool IsCut(const std::string& c) { return c.size() == 1 && static_cast<unsigned char>(c[0]) >= 0x80; }

int RefFind(std::string_view t, std::string_view s) {
    if (s.empty()) return t.empty() ? -1 : 1;
    std::size_t pos = 0;
    for (const auto& c : CharsOf(t)) {
        if (t.size() - pos >= s.size() && t.substr(pos, s.size()) == s) return static_cast<int>(pos + 1);
        pos += c.size();
    }
    return -1;
}

std::string RefReplaceAll(std::string_view t, std::string_view f, std::string_view r) {
    if (t.empty() || f.empty()) return std::string(t);
    std::string out;
    std::size_t pos = 0;
    while (pos < t.size()) {
        if (t.size() - pos < f.size()) return out + std::string(t.substr(pos));
        if (t.substr(pos, f.size()) == f) {
            out += r;
            pos += f.size();
            continue;
        }
        std::string c = CharsOf(t.substr(pos))[0];
        if (!IsCut(c)) out += c;
        pos += c.size();
    }
    return out;
}

std::string RefMap(std::string_view t, bool upper) {
    std::string out;
    for (auto c : CharsOf(t)) {
        if (c.size() == 1 && upper && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 32);
        if (c.size() == 1 && !upper && c[0] >= 'A' && c[0] <= 'Z') c[0] = static_cast<char>(c[0] + 32);
        out += c;
    }
    return out;
}

std::string RefHalfWidth(std::string_view t) {
    std::string out;
    for (const auto& c : CharsOf(t)) {
        if (IsCut(c)) continue;
        if (c.size() == 2) {
            unsigned char a = static_cast<unsigned char>(c[0]), b = static_cast<unsigned char>(c[1]);
            if (a == 0xA3 && b >= 0xA1 && b <= 0xFE) { out += static_cast<char>(b - 0x80); continue; }
            if (c == "\xA1\xA1") { out += ' '; continue; }
            if (c == "\xA1\xAB") { out += '~'; continue; }
            if (c == "\xA1\xEE" || c == "\xA1\xEF") { out += '*'; continue; }
        }
        out += c;
    }
    return out;
}

std::string RefRemoveSpaces(std::string_view t) {
    std::string out;
    for (const auto& c : CharsOf(t)) {
        if (!IsCut(c) && c != " " && c != "\xA1\xA1") out += c;
    }
    return out;
}

std::vector<std::string> RefSplit(std::string_view t, std::string_view d) {
    std::vector<std::string> out;
    if (t.empty()) return out;
    if (d.empty() || t.size() < d.size()) return {std::string(t)};
    // After a delimiter the walk starts again right behind it, even when the
    // delimiter ended inside a character.
    std::size_t pos = 0, pieceStart = 0;
    while (pos < t.size()) {
        std::string c = CharsOf(t.substr(pos))[0];
        if (IsCut(c) || t.size() - pos < d.size()) break;
        if (t.substr(pos, d.size()) == d) {
            out.emplace_back(t.substr(pieceStart, pos - pieceStart));
            pos = pieceStart = pos + d.size();
        } else {
            pos += c.size();
        }
    }
    if (pieceStart < t.size()) out.emplace_back(t.substr(pieceStart));
    return out;
}

std::string RefNormalize(std::string_view t) {
    static const char* const kFolds[][2] = {{"\xA3\xAC", ","}, {"\xA1\xA3", "."}, {"\xA3\xBF", "?"},
                                            {"\xA3\xBA", ":"}, {"\xA1\xB7", ">"}, {"\xA1\xB6", "<"},
                                            {"\xA1\xB0", "\""}, {"\xA1\xB1", "\""}};
    std::string s(t);
    for (const auto& f : kFolds) s = RefReplaceAll(s, f[0], f[1]);
    return RefMap(RefHalfWidth(RefRemoveSpaces(s)), true);
}

void Fail(const char* what) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
}
#define CHECK(expr) ((expr) ? (void)0 : Fail(#expr))

// Loads a bank text in two halves, checking the lines against the
// line-by-line import, and their keys and folded forms against the plain
// composition of the steps.
SearchList LoadChecked(std::string_view text) {
    SearchList loaded;
    loaded.addBankText(text, 0);
    TextArray imported = ImportBankText(text);
    CHECK(loaded.lines() == imported);
    for (std::size_t i = 0; i < imported.size(); ++i) {
        CHECK(loaded.key(i) == RefMap(PinyinInitials(imported[i]), false));
        CHECK(loaded.folded(i) == RefMap(RefHalfWidth(imported[i]), false));
    }
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses where the input splits into text and pattern.
    if (size == 0) return 0;
    std::string all(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (char& c : all) if (c == '\0') c = '\r';  // texts hold no NUL
    std::size_t cut = all.empty() ? 0 : data[0] % (all.size() + 1);
    std::string t = all.substr(0, cut), s = all.substr(cut, 3);

    CHECK(FindText(t, s) == RefFind(t, s));
    // A text ends before its first 0x1A that starts a character (inputs hold no NUL).
    std::string upToStop;
    for (const auto& c : CharsOf(t)) {
        if (c == "\x1A") break;
        upToStop += c;
    }
    CHECK(TextUpToStop(t) == upToStop);
    // Where the character holding each byte starts, as the walk of the text
    // going on past it (here by one more byte) finds it.
    std::string longer = t + 'x';
    for (std::size_t from = 0, boundary = 0, next = 0; from <= t.size(); ++from) {
        if (next <= from) {
            boundary = next;
            next += CharsOf(std::string_view(longer).substr(next))[0].size();
        }
        CHECK(CharBoundaryBefore(t, from) == boundary);
    }
    CHECK(ReplaceAll(t, s, "#") == RefReplaceAll(t, s, "#"));
    CHECK(ToUpper(t) == RefMap(t, true));
    CHECK(ToLower(t) == RefMap(t, false));
    CHECK(ToHalfWidth(t) == RefHalfWidth(t));
    CHECK(RemoveAllSpaces(t) == RefRemoveSpaces(t));
    CHECK(Split(t, s).toVector() == RefSplit(t, s));
    CHECK(Split(t, "\r\n").toVector() == RefSplit(t, "\r\n"));
    CHECK(NormalizeQuestion(t) == RefNormalize(t));
    CHECK(FoldForSearch(t) == RefMap(RefHalfWidth(t), false));
    TextArray imported = ImportBankText(t);
    TextArray raw = Split(t, "\r\n");
    CHECK(imported.size() == raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) CHECK(imported[i] == NormalizeQuestion(ImportBankLine(raw[i])));
    // The one-pass load, in two halves split near the middle, against the
    // line-by-line import, and the search over what it loaded against the
    // plain composition of the steps.
    SearchList loaded = LoadChecked(t);
    // Lines longer than the blocks a load walks at once, and than the key
    // letters it collects at once: the text over and over.
    std::string repeated;
    while (!t.empty() && repeated.size() < 1200) repeated += t;
    LoadChecked(repeated);
    std::string searched = NormalizeQuestion(s);
    if (!searched.empty()) {
        std::string folded = RefMap(RefHalfWidth(searched), false);
        TextArray expected;
        for (std::string_view line : imported) {
            if (RefFind(RefMap(PinyinInitials(line), false), folded) != -1) expected.add(line);
            if (RefFind(RefMap(RefHalfWidth(line), false), folded) != -1) expected.add(line);
        }
        CHECK(HitList({}, loaded, searched) == expected);
    }
    // The scan of the text, in two halves and in one pass, lists what the
    // search over the loaded lines lists, up to the text's stop, walked with
    // each set of instructions this processor has.
    SearchList loadedUpToStop;
    loadedUpToStop.addBankText(upToStop);
    std::string listed, scanned, scannedWhole;
    for (std::string_view hit : HitList({}, loadedUpToStop, searched)) listed.append(hit).push_back('\n');
    const HitWriter write = [](std::string& out, std::string_view item) { out.append(item).push_back('\n'); };
    static const std::vector<ScanWalk> walks = ScanWalksHere();
    for (ScanWalk walk : walks) {
        UseScanWalk(walk);
        scanned.clear();
        scannedWhole.clear();
        CHECK(ScanBankText(t, searched, write, scanned, 0) == upToStop.size());
        CHECK(scanned == listed);
        CHECK(ScanBankText(t, searched, write, scannedWhole, SearchList::kParallelLoadBytes) == upToStop.size());
        CHECK(scannedWhole == listed);
    }
    // A line at a time, each line scanned in two parts while the last one's
    // hits are taken, and stopping at the stop.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, at = FindAtBoundary(t, "\r\n");; at = FindAtBoundary(t, "\r\n", start)) {
        const std::size_t end = at == std::string_view::npos ? t.size() : at + 2;
        if (end > start) lines.push_back(std::string_view(t).substr(start, end - start));
        if (at == std::string_view::npos) break;
        start = end;
    }
    std::size_t nextLine = 0;
    std::string taken;
    ScanBankPieces(
        [&]() -> std::optional<std::string_view> {
            if (nextLine == lines.size()) return std::nullopt;
            return lines[nextLine++];
        },
        searched, write, {}, [&](std::string_view items) { taken += items; }, 0);
    CHECK(taken == listed);
    // The hits turned into UTF-8 a half at a time are the listed lines'
    // UTF-8; converting 64 bytes at a time and one character at a time agree.
    const HitFinisher toUtf8 = [](std::string& out, std::string_view items) { AppendGbkAsUtf8(out, items); };
    std::string converted;
    CHECK(ScanBankText(t, searched, write, converted, 0, toUtf8) == upToStop.size());
    CHECK(converted == GbkToUtf8(listed));
    UseWideGbkToUtf8(false);
    const std::string plainUtf8 = GbkToUtf8(t);
    UseWideGbkToUtf8(true);
    CHECK(GbkToUtf8(t) == plainUtf8);
    std::string key = PinyinInitials(t);
    for (char c : key) CHECK(c >= 'A' && c <= 'Z');
    CHECK(key.size() <= t.size() / 2);

    // A captured text: no control characters, at most 200 characters; a line
    // equal to it shares all its pairs, so a long enough text finds it.
    Chars captured = CharsOf(CapturedText(t));
    CHECK(captured.size() <= kCapturedTextMaxCharacters);
    for (const auto& c : captured) CHECK(static_cast<unsigned char>(c[0]) >= 0x20);
    SearchList itself, none;
    itself.add(t);
    TextArray best = BestMatches(none, itself, t);
    CHECK(best.size() == (MatchCharacters(t).size() >= kBestMatchMinCharacters ? 1u : 0u));
    for (std::string_view item : best) CHECK(item == std::string(kApproximateTag) + t);
    return 0;
}
