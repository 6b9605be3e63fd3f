#include "search/search_list.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "bank/question_line.h"
#include "search/pinyin.h"
#include "text/files.h"
#include "text/gbk_text.h"
#include "text/run_together.h"
#include "text/wide.h"

namespace wy {

namespace {


// Lines in [first, end) of a whose text contains s at a character
// boundary, found by scanning the joined buffer and checking each
// candidate's line.
std::vector<std::size_t> Matches(const TextArray& a, std::string_view s, std::size_t first, std::size_t end) {
    std::vector<std::size_t> hits;
    if (s.empty()) {
        for (std::size_t i = first; i < end; ++i) {
            if (!a[i].empty()) hits.push_back(i);
        }
        return hits;
    }
    if (first >= end) return hits;
    std::string_view bytes = std::string_view(a.bytes()).substr(0, a.start(end));
    std::size_t line = first;
    for (std::size_t pos = a.start(first);;) {
        std::size_t candidate = FindBytes(bytes, s, pos);
        if (candidate == std::string_view::npos) break;
        // The line holding the candidate: the last one starting at or before
        // it. Candidates come in order, so gallop forward from the last line
        // found, then halve.
        std::size_t lo = line, step = 1, hi = line + 1;
        while (hi < end && a.start(hi) <= candidate) {
            lo = hi;
            step *= 2;
            hi = std::min(end, hi + step);
        }
        while (hi - lo > 1) {
            std::size_t mid = lo + (hi - lo) / 2;
            (a.start(mid) <= candidate ? lo : hi) = mid;
        }
        line = lo;
        // Usually the candidate itself is the line's match; otherwise (it runs
        // past the line's end or starts on a second byte) search the line.
        std::size_t lineStart = a.start(line), lineEnd = a.start(line + 1), k = candidate;
        while (k > lineStart && IsLeadByte(bytes[k - 1])) --k;
        bool matched = (candidate + s.size() <= lineEnd && (candidate - k) % 2 == 0) ||
                       FindAtBoundary(a[line], s) != std::string_view::npos;
        if (matched) hits.push_back(line);
        if (++line >= end) break;
        pos = a.start(line);
    }
    return hits;
}


// Adds the folded form of a line that is added as line `index` to `folded`,
// when it differs from the line.
void AddFoldedIfDifferent(TextArray& folded, std::vector<std::size_t>& foldedLines, std::size_t index,
                          std::string_view line) {
    folded.addWritten([line](std::string& out) { AppendFoldedForSearch(out, line); });
    if (folded[folded.size() - 1] == line) {
        folded.truncate(folded.size() - 1);
    } else {
        foldedLines.push_back(index);
    }
}

// What a two-byte character of a bank line becomes when the line is loaded:
// 0 (kept, no key letter), its key letter in lower case (kept), kDrop
// (removed), or kDrop | the ASCII byte that replaces it. Made from
// NormalizeQuestion and PinyinInitials themselves, so the load agrees with them.
constexpr unsigned char kDrop = 0x80;

const std::array<unsigned char, 65536>& LoadTable() {
    static const auto* table = [] {
        auto* t = new std::array<unsigned char, 65536>{};
        // Only GB2312's symbol rows A1 and A3 change, and only its rows B0..F7
        // have readings; the rows in two halves at once, since a search by
        // pinyin waits for the table before it starts.
        auto fill = [t](int firstLead, int endLead) {
            for (int lead = firstLead; lead < endLead; ++lead) {
                if (lead == 0xA2 || (lead > 0xA3 && lead < 0xB0)) continue;
                for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    std::string_view character(bytes, 2);
                    std::string normalized = NormalizeQuestion(character);
                    std::string key = PinyinInitials(character);
                    unsigned char& entry = (*t)[static_cast<std::size_t>(lead << 8 | trail)];
                    if (normalized.size() < 2) {
                        entry = normalized.empty() ? kDrop : static_cast<unsigned char>(kDrop | normalized[0]);
                    } else if (!key.empty()) {
                        entry = static_cast<unsigned char>(key[0] - 'A' + 'a');
                    }
                }
            }
        };
        RunTogether(true, [&] { fill(0xD4, 0xF8); }, [&] { fill(0xA1, 0xD4); });
        return t;
    }();
    return *table;
}

bool IsUpperAscii(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// Where the lines loaded from a part of a bank text go.
struct LoadTarget {
    TextArray& lines;
    TextArray& keys;
    TextArray& folded;
    std::vector<std::size_t>& foldedLines;  // numbers of lines in `lines`
};

// One line of a bank text walked by WalkLine: where it stopped, and what it held.
struct WalkedLine {
    std::size_t end;  // the CR LF that ends the line, or the end of the text
    bool ended;       // a CR LF ends it
    bool upper;       // the normalised line holds an upper-case letter
    bool equals;      // ... and an equals sign
};

// What a one-byte character of a bank line is to the load: kept as it is
// and marking the line (an upper-case letter, '='), or to be looked at (CR,
// which may end the line; a lower-case letter or a space, which normalising
// changes).
enum : unsigned char { kUpperMark = 1, kEqualsMark = 2, kLookAt = 4 };
constexpr std::array<unsigned char, 128> kOneByte = [] {
    std::array<unsigned char, 128> t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kUpperMark;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kLookAt;
    t['='] = kEqualsMark;
    t['\r'] = t[' '] = kLookAt;
    return t;
}();

// Walks the characters kept as they are from byte i on (a character
// boundary), 64 bytes at a time while whole blocks remain, putting their key
// letters into letters[count...] and the marks of their one-byte characters
// into `marks`. Stops at a character to look at (true), or where it got to
// when fewer than 64 bytes are left or `letters` may not hold another block
// (false). The bytes that matter are found a block at a time, and then only
// they and the two-byte characters are visited one by one, with no branch on
// the width of each character: in a line where Chinese and ASCII alternate
// such a branch is mispredicted at nearly every change.
bool WalkBlocks(const unsigned char* p, std::size_t n, std::size_t& i, char* letters, std::size_t& count,
                std::size_t capacity, unsigned& marks) {
#if defined(__SSE2__)
    const auto& table = LoadTable();
    const __m128i space = _mm_set1_epi8(' '), equals = _mm_set1_epi8('='), span = _mm_set1_epi8('z' - '=');
    while (i + 64 <= n && count + 32 <= capacity) {  // a block holds at most 32 two-byte characters
        // Bit k of each mask is byte i + k: of 0x80 or above (`high`); a
        // control byte or a space, or '=' to 'z' (`some`: every one-byte
        // character to look at or that marks the line, and a few more).
        std::uint64_t high = 0, some = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * part));
            const __m128i fromEquals = _mm_sub_epi8(b, equals);
            const __m128i picked = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(b, space), b),
                                                _mm_cmpeq_epi8(_mm_min_epu8(fromEquals, span), fromEquals));
            const int shift = 16 * part;
            high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << shift;
            some |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(picked))) << shift;
        }
        const auto [leads, ones] = CharactersOf(high);
        // A character whose second byte lies beyond the block starts the next one.
        const std::size_t end = 64 - static_cast<std::size_t>(leads >> 63);
        std::size_t at = end;
        for (std::uint64_t bits = ones & some; bits != 0; bits &= bits - 1) {
            const auto k = static_cast<std::size_t>(std::countr_zero(bits));
            const unsigned char mark = kOneByte[p[i + k]];
            if (mark & kLookAt) {
                at = k;
                break;
            }
            marks |= mark;  // counted even past a stop found below: it is in the same line
        }
        const std::uint64_t before = at == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << at) - 1;
        for (std::uint64_t bits = leads & before; bits != 0; bits &= bits - 1) {
            const auto k = static_cast<std::size_t>(std::countr_zero(bits));
            const unsigned char e = table[std::size_t{p[i + k]} << 8 | p[i + k + 1]];
            if (e >= kDrop) {
                at = k;
                break;
            }
            letters[count] = static_cast<char>(e);
            count += e >> 6;  // 1 for a letter (0x61 to 0x7A), 0 for none
        }
        i += at;
        if (at < end) return true;
    }
#else
    (void)p, (void)n, (void)i, (void)letters, (void)count, (void)capacity, (void)marks;
#endif
    return false;
}

// Normalises the line starting at byte `from` into `line` (the common case of
// ImportBankLine: no quoted form) and appends its key letters to `key`, in
// one walk by characters that stops at the CR LF ending the line.
WalkedLine WalkLine(std::string_view text, std::size_t from, std::string& line, std::string& key) {
    const auto& table = LoadTable();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = from, run = from;  // bytes [run, i) are copied as they are
    unsigned marks = 0;
    bool ended = false;
    while (i < n) {
        // Characters kept as they are, up to one to look at or as many as
        // fill `letters`, in loops that call nothing. Near the text's end,
        // one character at a time; every byte before `stop` has a next one.
        char letters[256];
        std::size_t count = 0;
        bool lookAt = WalkBlocks(p, n, i, letters, count, sizeof letters, marks);
        if (!lookAt) {
            const std::size_t stop = std::min(n - 1, i + 2 * (sizeof letters - count));
            while (i < stop) {
                const unsigned char c = p[i];
                if (c < 0x80) {
                    const unsigned char mark = kOneByte[c];
                    if (mark & kLookAt) break;
                    marks |= mark;
                    ++i;
                    continue;
                }
                const unsigned char e = table[static_cast<std::size_t>(c << 8 | p[i + 1])];
                if (e >= kDrop) break;
                letters[count] = static_cast<char>(e);
                count += e != 0;
                i += 2;
            }
            lookAt = i < stop || i == n - 1;
        }
        key.append(letters, count);
        if (!lookAt) continue;  // `letters` is full, or the text ends
        // The character at i changes the line or ends it, or is the text's last byte.
        const unsigned char c = p[i];
        unsigned char by = 0;  // what replaces the character, 0 for nothing
        std::size_t width = 1;
        if (c >= 0x80) {
            if (i + 1 < n) {  // else a cut character, dropped
                by = table[static_cast<std::size_t>(c << 8 | p[i + 1])] & 0x7F;
                width = 2;
            }
        } else if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
            ended = true;
            break;
        } else if (c >= 'a' && c <= 'z') {
            by = static_cast<unsigned char>(c - 0x20);
        } else if (c != ' ') {  // a CR alone, or the text's last byte
            marks |= kOneByte[c];
            ++i;
            continue;
        }
        line.append(text.data() + run, i - run);
        if (by) {
            line.push_back(static_cast<char>(by));
            marks |= kOneByte[by];
        }
        i += width;
        run = i;
    }
    line.append(text.data() + run, i - run);
    return {i, ended, (marks & kUpperMark) != 0, (marks & kEqualsMark) != 0};
}

// Whether a normalised line holds an upper-case letter: the only thing that
// makes its folded form differ from it.
bool HasUpperLetter(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); i += CharWidth(line, i)) {
        if (IsUpperAscii(static_cast<unsigned char>(line[i]))) return true;
    }
    return false;
}

// Turns the normalised line in the quoted form at line[from...] into
// «question【answer】» in place, as ImportBankLine and then NormalizeQuestion
// would, when no character shifts: the line starts with a one-byte character
// (dropping it leaves the walk as it was) and, after every "=" is replaced,
// still ends with one (which becomes 】). The rest of the two steps changes
// nothing in a normalised line. False otherwise, with line[from...] spoilt.
bool ConvertQuotedInPlace(std::string& line, std::size_t from) {
    char* q = line.data() + from;
    const std::size_t n = line.size() - from;
    if (IsLeadByte(q[0])) return false;
    std::size_t w = 0;  // bytes written; always behind the byte read
    bool endsOneByte = false;
    for (std::size_t i = 1; i < n;) {
        if (IsLeadByte(q[i])) {  // a normalised line holds no cut character
            q[w++] = q[i];
            q[w++] = q[i + 1];
            i += 2;
            endsOneByte = false;
        } else if (n - i >= 3 && q[i] == '"' && q[i + 1] == '=' && q[i + 2] == '"') {
            q[w++] = kOpenMarker[0];
            q[w++] = kOpenMarker[1];
            i += 3;
            endsOneByte = false;
        } else {
            q[w++] = q[i++];
            endsOneByte = true;
        }
    }
    if (!endsOneByte) return false;
    // The last byte becomes the two of 】; the first byte dropped leaves room.
    q[w - 1] = kCloseMarker[0];
    q[w] = kCloseMarker[1];
    line.resize(from + w + 1);
    return true;
}

// Makes a line that WalkLine appended to `line` and `key` (from lineFrom and
// keyFrom on) as ImportBankLine and then NormalizeQuestion make it when it
// turns out to be in the quoted form, and sets its `upper` again. Converted
// in place, the line keeps its key letters (only one-byte characters and
// markers, which have none, go or come); otherwise it is made again the
// plain way.
void RedoIfQuoted(std::string_view text, std::size_t from, WalkedLine& walked, std::string& line,
                  std::size_t lineFrom, std::string& key, std::size_t keyFrom) {
    if (FindAtBoundary(std::string_view(line).substr(lineFrom), "\"=\"") == std::string_view::npos) return;
    if (!ConvertQuotedInPlace(line, lineFrom)) {
        std::string converted = NormalizeQuestion(ImportBankLine(text.substr(from, walked.end - from)));
        line.resize(lineFrom);
        line += converted;
        key.resize(keyFrom);
        AppendPinyinInitials(key, converted, true);
    }
    walked.upper = HasUpperLetter(std::string_view(line).substr(lineFrom));
}

// Appends the folded form of a normalised line: the line with its upper-case
// letters lowered, since normalising left nothing else that folding changes.
void AppendLowered(std::string& out, std::string_view line) {
    const std::size_t at = out.size();
    out += line;
    auto* q = reinterpret_cast<unsigned char*>(out.data() + at);
    for (std::size_t i = 0; i < line.size();) {
        if (q[i] >= 0x80) {
            i += 2;  // a normalised line holds no cut character
            continue;
        }
        if (IsUpperAscii(q[i])) q[i] += 0x20;
        ++i;
    }
}

// Loads the lines of a part of a bank text. A part that was followed by a CR
// LF in the whole text (`terminated`) ends with a line even when that line
// is empty; otherwise, as Split does, a final CR LF gives no extra line. A
// line that turns out to be in the quoted form is converted; a line with an
// upper-case letter, the only thing that makes its folded form differ, gets
// one.
void LoadLines(std::string_view text, bool terminated, LoadTarget out) {
    for (std::size_t i = 0;;) {
        if (i == text.size() && !terminated) break;
        const std::size_t lineStart = i;
        WalkedLine walked{};
        out.keys.addWritten([&](std::string& key) {
            out.lines.addWritten([&](std::string& line) {
                const std::size_t lineFrom = line.size(), keyFrom = key.size();
                walked = WalkLine(text, lineStart, line, key);
                if (walked.equals) RedoIfQuoted(text, lineStart, walked, line, lineFrom, key, keyFrom);
            });
        });
        i = walked.end;
        const std::size_t index = out.lines.size() - 1;
        if (walked.upper) {
            out.folded.addWritten([&](std::string& folded) { AppendLowered(folded, out.lines[index]); });
            out.foldedLines.push_back(index);
        }
        if (!walked.ended) break;
        i += 2;
    }
}

// A guess at the number of lines of a bank text, a little over the count of
// line ends in its first 64 KiB scaled to the whole text, so that the lists a
// load fills rarely grow (and copy themselves) on the way.
std::size_t LinesGuess(std::string_view text) {
    const std::string_view sample = text.substr(0, 1 << 16);
    if (sample.empty()) return 0;
    const auto ends = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n'));
    return (ends + 1) * text.size() / sample.size() * 9 / 8;
}

// The CR LF near the middle of a text of at least parallelFrom bytes, where
// it is cut into two halves loaded or scanned at once; npos when it is not.
std::size_t LineEndNearMiddle(std::string_view text, std::size_t parallelFrom) {
    if (text.size() < parallelFrom) return std::string_view::npos;
    return FindAtBoundary(text, "\r\n", CharBoundaryBefore(text, text.size() / 2));
}

// Whether t contains s as a search compares (at a character boundary); an
// empty s is contained in every non-empty t.
bool Contains(std::string_view t, std::string_view s) {
    return s.empty() ? !t.empty() : FindAtBoundary(t, s) != std::string_view::npos;
}

// One-byte characters that a load changes (a space, a lower-case letter) or
// that make it look at the line again ('=', of the quoted form).
bool NeedsLoading(unsigned char c) { return c == ' ' || c == '=' || (c >= 'a' && c <= 'z'); }

// What ScanLine found on the line starting at byte `from`.
struct ScannedLine {
    std::size_t end;  // as WalkedLine
    bool ended;
    bool kept;   // the load keeps the line as it is: no character changes, no '='
    bool upper;  // the line holds an upper-case letter, or may (a kept line: any one-byte letter)
};

// Walks one line of a bank text as WalkLine does, but writes nothing: it
// finds the line's end and whether the load would keep the line as it is.
// It goes sixteen bytes at a time: only the bytes that can end the line,
// change it or make it fold are looked at one by one (CR, space, '=',
// letters, and A1 and A3, the lead bytes of the only characters that change). Such a byte may be the second
// byte of a character: a CR there ends no line, and a letter or space there
// only sends the line the slow way.
ScannedLine ScanLine(std::string_view text, std::size_t from) {
    const auto& table = LoadTable();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    bool changed = false, upper = false;
    // Whether byte k starts a character: the run of bytes of 0x80 and above
    // before it, back to the line's start or a smaller byte, has even length.
    auto atBoundary = [&](std::size_t k) {
        std::size_t run = k;
        while (run > from && p[run - 1] >= 0x80) --run;
        return (k - run) % 2 == 0;
    };
    // Looks at byte k; true when it starts the CR LF that ends the line.
    auto ends = [&](std::size_t k) {
        const unsigned char c = p[k];
        if (c == '\r') return k + 1 < n && p[k + 1] == '\n' && atBoundary(k);
        if (c >= 0x80) {
            changed = changed || ((k + 1 == n || table[static_cast<std::size_t>(c << 8 | p[k + 1])] >= kDrop) &&
                                  atBoundary(k));
        } else if (IsUpperAscii(c)) {
            upper = true;
        } else {
            changed = true;
        }
        return false;
    };
    auto looked = [](unsigned char c) {
        return c == '\r' || c == ' ' || c == '=' || static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == 0xA1 ||
               c == 0xA3;
    };
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), space = _mm_set1_epi8(' '), equals = _mm_set1_epi8('='),
                  toLower = _mm_set1_epi8(0x20), a = _mm_set1_epi8('a'), z = _mm_set1_epi8('z' - 'a'),
                  a1 = _mm_set1_epi8(static_cast<char>(0xA1)), a3 = _mm_set1_epi8(static_cast<char>(0xA3));
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(b, toLower), a);  // 0 to 25 for a letter
        const __m128i ascii = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, space)),
                                           _mm_or_si128(_mm_cmpeq_epi8(b, equals),
                                                        _mm_cmpeq_epi8(_mm_min_epu8(letter, z), letter)));
        const __m128i marked = _mm_or_si128(ascii, _mm_or_si128(_mm_cmpeq_epi8(b, a1), _mm_cmpeq_epi8(b, a3)));
        for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(marked)); bits != 0; bits &= bits - 1) {
            const std::size_t k = i + static_cast<std::size_t>(std::countr_zero(bits));
            if (ends(k)) return {k, true, !changed, upper};
        }
    }
#endif
    for (; i < n; ++i) {
        if (looked(p[i]) && ends(i)) return {i, true, !changed, upper};
    }
    // The text's last byte may be a cut character, which is dropped.
    changed = changed || (n > from && p[n - 1] >= 0x80);
    return {n, false, !changed, upper};
}

// What ScanLinesByKey notes of a character, and of a line (all its
// characters' notes together).
enum KeyWalkNote : std::uint16_t {
    kChanges = kDrop,     // the load changes it or looks again: a dropped or replaced one, or a lower-case letter, space or '='
    kKeyLetter = 0x8000,  // it has a key letter (the low byte)
    kUpper = 0x200,       // an upper-case letter
    kLower = 0x400,       // a lower-case letter, made upper-case by the load
    kToLetter = 0x800,    // a two-byte character the load replaces by a letter
    kEquals = 0x1000,     // '=', or what the load replaces by one: the line may be in the quoted form
};

// The walk of ScanLinesByKey, in tables of notes: one for one-byte
// characters, and one for any character indexed by its first two bytes as
// they stand in memory (first byte low), whose low byte is, for a two-byte
// character, the load's entry for it.
struct KeyWalkTables {
    std::array<std::uint16_t, 128> ascii{};
    std::array<std::uint16_t, 65536> pairs{};
    // A gather reads four bytes for each two-byte entry: the last one's
    // read runs on into these.
    std::array<std::uint16_t, 2> slack{};
};

const KeyWalkTables& KeyWalk() {
    static const auto* tables = [] {
        auto* t = new KeyWalkTables;
        auto notes = [](unsigned char c) {
            return (NeedsLoading(c) ? kChanges : 0) | (IsUpperAscii(c) ? kUpper : 0) |
                   (c >= 'a' && c <= 'z' ? kLower : 0) | (c == '=' ? kEquals : 0);
        };
        for (unsigned c = 0; c < 128; ++c) t->ascii[c] = static_cast<std::uint16_t>(notes(static_cast<unsigned char>(c)));
        const auto& load = LoadTable();
        for (unsigned first = 0; first < 256; ++first) {
            for (unsigned second = 0; second < 256; ++second) {
                if (first < 0x80) {
                    t->pairs[second << 8 | first] = t->ascii[first];
                    continue;
                }
                const unsigned e = load[first << 8 | second];
                const auto by = static_cast<unsigned char>(e & 0x7F);  // what replaces it, when e >= kDrop
                unsigned note = e;
                if (e >= 'a' && e <= 'z') note |= kKeyLetter;
                if (e > kDrop && (IsUpperAscii(by) || (by >= 'a' && by <= 'z'))) note |= kToLetter;
                if (e > kDrop && by == '=') note |= kEquals;
                t->pairs[second << 8 | first] = static_cast<std::uint16_t>(note);
            }
        }
        return t;
    }();
    return *tables;
}

// One line walked by WalkKeys.
struct KeyedLine {
    std::size_t end;     // as WalkedLine
    std::size_t keyEnd;  // where its key letters end
    unsigned notes;      // its characters' KeyWalkNotes together
    bool ended;
};

// Walks the line starting at byte i of p[0, n) (or its rest, from a
// character boundary) a character at a time, writing its key letters at
// keys + k: the bytes that WalkKeyLines leaves after its blocks.
KeyedLine WalkKeys(const KeyWalkTables& walk, const unsigned char* p, std::size_t i, std::size_t n, char* keys,
                   std::size_t k) {
    unsigned notes = 0;
    bool ended = false;
    while (i + 1 < n) {
        std::uint16_t two;
        std::memcpy(&two, p + i, 2);
        const unsigned char c = p[i];
        if (c >= 0x80) {
            const unsigned e = walk.pairs[two];
            keys[k] = static_cast<char>(e);
            k += e >> 15;
            notes |= e;
            i += 2;
        } else if (two == ('\n' << 8 | '\r')) {
            ended = true;
            break;
        } else {
            notes |= walk.ascii[c];
            ++i;
        }
    }
    if (!ended && i < n) {
        const unsigned char c = p[i++];
        // A lead byte here is a cut character, which is dropped.
        notes |= c >= 0x80 ? unsigned{kChanges} : walk.ascii[c];
    }
    return {i, k, notes, ended};
}

// A line that ScanLinesByKey looks at again, one the load changes or with
// an upper-case letter: its number and its notes. Every note looked at
// comes only with characters whose own notes hold kChanges or kUpper, so
// the notes of those characters alone will do.
struct Marked {
    std::size_t line;
    unsigned notes;
};

// Memory a scan uses for one half of a piece, kept for the next piece:
// fresh memory for every piece of a large bank costs page faults.
struct ScanBuffers {
    std::string keys;                          // the key letters of the lines, each line's ended by '\n'
    // Per line: where it starts, where its keys end. Only the first `lines`
    // hold lines; the rest is room, kept from piece to piece.
    std::vector<std::size_t> starts, keyEnds;
    std::size_t lines = 0;
    std::vector<Marked> marked;
    std::string items;    // what the half lists, when it is the second one
    std::string written;  // the items as written, for a scan that finishes them
};

// Takes a set of buffers for a scan, given back when it ends; a scan
// running beside others takes its own.
class ScanBufferPool {
public:
    std::unique_ptr<ScanBuffers> take() {
        std::lock_guard lock(mutex_);
        if (free_.empty()) return std::make_unique<ScanBuffers>();
        auto buffers = std::move(free_.back());
        free_.pop_back();
        return buffers;
    }
    void give(std::unique_ptr<ScanBuffers> buffers) {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffers));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ScanBuffers>> free_;
};

// Where WalkKeyLines has got to, and the lines it has walked.
struct KeyLineWalk {
    ScanBuffers& buffers;
    std::size_t i = 0;          // the next byte to walk
    std::size_t k = 0;          // the length of the keys written
    std::size_t lineStart = 0;  // where the line being walked starts
    std::size_t lastEnd = 0;    // where the last line walked ends
    unsigned notes = 0;         // of the line being walked, so far
    bool stopByte = false;      // a 0x00 or 0x1A byte was walked over

    // Makes room in the buffers for `more` lines.
    void room(std::size_t more) {
        if (buffers.lines + more <= buffers.starts.size()) return;
        const std::size_t size = std::max(buffers.starts.size() * 2, buffers.lines + more);
        buffers.starts.resize(size);
        buffers.keyEnds.resize(size);
    }
    // Notes the line being walked as ended at `end`, its keys (with their
    // '\n') at keyEnd.
    void endLine(std::size_t end, std::size_t keyEnd, unsigned lineNotes) {
        room(1);
        buffers.starts[buffers.lines] = lineStart;
        buffers.keyEnds[buffers.lines] = keyEnd;
        if (lineNotes & (kChanges | kUpper)) buffers.marked.push_back({buffers.lines, lineNotes});
        ++buffers.lines;
        lastEnd = end;
        lineStart = end + 2;
    }
};

#if defined(__SSE2__)
// The masks of 64 bytes at `block`, with a 65th byte after them: which bytes
// start a two-byte character, which are one-byte characters, and which CRs
// among those end a line (LF follows). The block starts at a character
// boundary, or one byte before it when `carry` is 1 (the last block's last
// byte started a character). Blocks are taken every 64 bytes whatever they
// hold, so that the next one's bytes can be read before this one is made
// out.
struct BlockMasks {
    std::uint64_t pairs, ones, lineEnds;
};

BlockMasks MasksOf(std::uint64_t high, std::uint64_t crs, std::uint64_t lfs, const unsigned char* block,
                   std::uint64_t carry) {
    auto [pairs, ones] = CharactersOf(high & ~carry);
    ones &= ~carry;
    return {pairs, ones, crs & ones & (lfs >> 1 | std::uint64_t{block[64] == '\n'} << 63)};
}

// Walks blocks of 64 bytes for WalkKeyLines, while a byte follows the
// block, taken apart by bit masks (see CharactersOf) instead of a byte at a
// time, which would guess wrong at every change between one-byte and
// two-byte characters; and notes whether they hold a byte a text stops at.
void WalkKeyBlocks(const KeyWalkTables& walk, const unsigned char* p, std::size_t n, char* keys, KeyLineWalk& at) {
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), sub = _mm_set1_epi8('\x1A');
    __m128i stops = _mm_setzero_si128();
    struct LineEnd {
        std::size_t at, keyEnd;
        unsigned notes;
    };
    LineEnd ends[32];  // a line takes two bytes at least
    std::size_t i = at.i, k = at.k;
    std::uint64_t carry = 0;
    unsigned notes = at.notes;
    while (i + 65 <= n) {
        const unsigned char* const block = p + i;
        std::uint64_t high = 0, crs = 0, lfs = 0;
        for (int q = 0; q < 4; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * q));
            high |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << (16 * q);
            crs |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))} << (16 * q);
            lfs |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))} << (16 * q);
            stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, sub)));
        }
        const auto [pairs, ones, lineEnds] = MasksOf(high, crs, lfs, block, carry);
        // The characters of each line's part in the block, then its end.
        // The line ends are kept aside and noted after the block, so that
        // the walk itself calls nothing and keeps its state in registers.
        std::uint64_t chars = (pairs | ones) & ~lineEnds & ~(lineEnds << 1);
        std::size_t endCount = 0;
        for (std::uint64_t later = lineEnds;; later &= later - 1) {
            const std::uint64_t before = later ? (later & (~later + 1)) - 1 : ~std::uint64_t{0};
            for (std::uint64_t c = chars & before; c != 0; c &= c - 1) {
                std::uint16_t two;
                std::memcpy(&two, block + std::countr_zero(c), 2);
                const unsigned e = walk.pairs[two];
                keys[k] = static_cast<char>(e);
                k += e >> 15;
                notes |= e;
            }
            chars &= ~before;
            if (later == 0) break;
            keys[k++] = '\n';
            ends[endCount++] = {i + static_cast<std::size_t>(std::countr_zero(later)), k, notes};
            notes = 0;
        }
        for (std::size_t e = 0; e < endCount; ++e) at.endLine(ends[e].at, ends[e].keyEnd, ends[e].notes);
        i += 64;
        carry = pairs >> 63;
    }
    at.i = i + carry;
    at.k = k;
    at.notes = notes;
    at.stopByte = at.stopByte || _mm_movemask_epi8(stops) != 0;
}
#endif

#if defined(WY_WIDE)
// What a wide walker makes of one block of 64 bytes: its masks, with the
// characters whose notes hold kChanges or kUpper (`marks`) and the bytes
// whose key letter, or '\n' for a line end, was written (`written`).
struct WideBlock {
    BlockMasks masks;
    std::uint64_t marks, written;
    std::uint64_t stops;  // the bytes 0x00 and 0x1A
};

// For each mask of eight bits, the places of its set bits in order: the
// shuffle that packs the bytes it picks out of eight.
constexpr auto kPackShuffles = [] {
    std::array<std::array<unsigned char, 8>, 256> t{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned c = 0;
        for (unsigned b = 0; b < 8; ++b) {
            if (m >> b & 1) t[m][c++] = static_cast<unsigned char>(b);
        }
        for (; c < 8; ++c) t[m][c] = 0x80;
    }
    return t;
}();

// The top bits of the 32 bytes of m, as the bits of the half h of 64.
[[gnu::target("avx2")]] std::uint64_t TopBits(__m256i m, int h) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(m))} << (32 * h);
}

// A wide walker: walks the block of 64 bytes at `block` (as MasksOf takes
// it, with `carry`) a few characters per instruction, looking every byte up
// in the tables as if it started a character, and writes in order the key
// letters of its characters, with '\n' for each line end, to `keys` (which
// has room for 64 bytes), and the notes of every byte to `notes`; and finds
// the bytes a text stops at, which saves a pass of its own.
[[gnu::target("avx2,popcnt")]] WideBlock WalkBlockAvx2(const KeyWalkTables& walk, const unsigned char* block,
                                                       std::uint64_t carry, char* keys, std::uint32_t* notes) {
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n'), low16 = _mm256_set1_epi32(0xFFFF);
    // In each 128-bit lane: the low bytes of eight 16-bit values, then their high bytes.
    const __m256i apart = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12,
                                           14, 1, 3, 5, 7, 9, 11, 13, 15);
    const int* table = reinterpret_cast<const int*>(walk.pairs.data());
    std::uint64_t high = 0, crs = 0, lfs = 0, keyed = 0, marked = 0, stops = 0;
    alignas(32) unsigned char letters[64];
    for (int h = 0; h < 2; ++h) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * h));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * h + 1));
        const __m256i isCr = _mm256_cmpeq_epi8(v, cr);
        high |= TopBits(v, h);
        crs |= TopBits(isCr, h);
        lfs |= TopBits(_mm256_cmpeq_epi8(v, lf), h);
        stops |= TopBits(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                                         _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\x1A'))),
                         h);
        // Each byte and the next as a 16-bit index, in `lo` for the bytes
        // 0-7 and 16-23, in `hi` for 8-15 and 24-31; looked up eight at a
        // time, in order.
        const __m256i lo = _mm256_unpacklo_epi8(v, next), hi = _mm256_unpackhi_epi8(v, next);
        __m256i found[4];
        const __m128i indices[4] = {_mm256_castsi256_si128(lo), _mm256_castsi256_si128(hi),
                                    _mm256_extracti128_si256(lo, 1), _mm256_extracti128_si256(hi, 1)};
        for (int q = 0; q < 4; ++q) {
            found[q] = _mm256_and_si256(_mm256_i32gather_epi32(table, _mm256_cvtepu16_epi32(indices[q]), 2), low16);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(notes + 32 * h + 8 * q), found[q]);
        }
        // The notes as 16-bit values in order, then their low bytes (the
        // key letters) and their high bytes apart, in order.
        const __m256i first = _mm256_shuffle_epi8(
            _mm256_permute4x64_epi64(_mm256_packus_epi32(found[0], found[1]), 0xD8), apart);
        const __m256i second = _mm256_shuffle_epi8(
            _mm256_permute4x64_epi64(_mm256_packus_epi32(found[2], found[3]), 0xD8), apart);
        const __m256i lows = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(first, second), 0xD8);
        const __m256i highs = _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(first, second), 0xD8);
        keyed |= TopBits(highs, h);  // kKeyLetter
        // kChanges is the low byte's top bit, kUpper the high byte's second.
        marked |= TopBits(lows, h) | TopBits(_mm256_slli_epi16(highs, 6), h);
        _mm256_store_si256(reinterpret_cast<__m256i*>(letters + 32 * h), _mm256_blendv_epi8(lows, lf, isCr));
    }
    const BlockMasks masks = MasksOf(high, crs, lfs, block, carry);
    const std::uint64_t written = (keyed & masks.pairs) | masks.lineEnds;
    std::size_t k = 0;
    for (int g = 0; g < 8; ++g) {
        const unsigned picked = written >> (8 * g) & 0xFF;
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(letters + 8 * g));
        const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackShuffles[picked].data()));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(keys + k), _mm_shuffle_epi8(bytes, order));
        k += static_cast<std::size_t>(std::popcount(picked));
    }
    return {masks, marked & (masks.pairs | masks.ones), written, stops};
}

// The bytes of v that are c, and those from `from` to `from` + count - 1.
[[gnu::target(WY_AVX512)]] std::uint64_t BytesEqual(__m512i v, char c) {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c));
}
[[gnu::target(WY_AVX512)]] std::uint64_t BytesFrom(__m512i v, char from, char count) {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(from)), _mm512_set1_epi8(count));
}

// The same with AVX-512, which can pack and spread bytes and words by a
// mask: only the bytes that start a two-byte character are looked up, and
// the one-byte characters' notes are found by comparing.
[[gnu::target(WY_AVX512)]] WideBlock WalkBlockAvx512(const KeyWalkTables& walk, const unsigned char* block,
                                                      std::uint64_t carry, char* keys, std::uint32_t* notes) {
    const __m512i v = _mm512_loadu_si512(block), next = _mm512_loadu_si512(block + 1);
    const BlockMasks masks =
        MasksOf(_mm512_movepi8_mask(v), BytesEqual(v, '\r'), BytesEqual(v, '\n'), block, carry);
    const std::uint64_t stops = BytesEqual(v, '\0') | BytesEqual(v, '\x1A');
    // The one-byte characters with kChanges or kUpper (see KeyWalk).
    std::uint64_t marks =
        (BytesFrom(v, 'a', 26) | BytesFrom(v, 'A', 26) | BytesEqual(v, ' ') | BytesEqual(v, '=')) & masks.ones;
    const __m512i keyLetter = _mm512_set1_epi32(kKeyLetter), mark = _mm512_set1_epi32(kChanges | kUpper);
    std::uint64_t keyed = 0;
    alignas(64) std::uint32_t found[2][16];
    __m256i letters[2];
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
        // The words that start a character of two bytes (at most 16 of 32),
        // packed, looked up at once, and their letters spread back.
        const auto starts = static_cast<std::uint32_t>(masks.pairs >> (32 * half));
        const __m512i words = _mm512_permutex2var_epi8(v, _mm512_loadu_si512(kBytePairs[half].data()), next);
        const __m512i packed = _mm512_maskz_compress_epi16(starts, words);
        // Each entry with the next one above it, which no test looks at.
        const __m512i notesOf =
            _mm512_i32gather_epi32(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(packed)), walk.pairs.data(), 2);
        _mm512_store_si512(found[half], notesOf);
        keyed |= std::uint64_t{_pdep_u32(_mm512_test_epi32_mask(notesOf, keyLetter), starts)} << (32 * half);
        marks |= std::uint64_t{_pdep_u32(_mm512_test_epi32_mask(notesOf, mark), starts)} << (32 * half);
        letters[half] = _mm256_maskz_expand_epi8(starts, _mm256_castsi128_si256(_mm512_cvtepi32_epi8(notesOf)));
    }
    for (std::uint64_t m = marks; m != 0; m &= m - 1) {
        const int at = std::countr_zero(m), half = at / 32;
        const auto before = static_cast<std::uint32_t>(masks.pairs >> (32 * half)) & ((1u << (at % 32)) - 1);
        notes[at] = masks.pairs >> at & 1 ? found[half][std::popcount(before)] & 0xFFFF : walk.ascii[block[at]];
    }
    const std::uint64_t written = (keyed & masks.pairs) | masks.lineEnds;
    __m512i all = _mm512_inserti64x4(_mm512_castsi256_si512(letters[0]), letters[1], 1);
    all = _mm512_mask_set1_epi8(all, masks.lineEnds, '\n');
    _mm512_storeu_si512(keys, _mm512_maskz_compress_epi8(written, all));
    return {masks, marks, written, stops};
}

// WalkKeyBlocks with a wide walker: the lines that end in each block are
// noted after it, each with the notes of its marked characters, which are
// all the notes that count (see Marked).
template <WideBlock (*WalkBlock)(const KeyWalkTables&, const unsigned char*, std::uint64_t, char*, std::uint32_t*)>
[[gnu::always_inline]] inline void WalkWideBlocks(const KeyWalkTables& walk, const unsigned char* p, std::size_t n,
                                                  char* keys, KeyLineWalk& at) {
    alignas(64) std::uint32_t notes[64];
    std::size_t i = at.i, k = at.k;
    std::uint64_t stops = 0, carry = 0;
    while (i + 65 <= n) {
        const WideBlock b = WalkBlock(walk, p + i, carry, keys + k, notes);
        stops |= b.stops;
        auto keyEnd = [&](int e) {  // past the '\n' of the line that ends at e (64: past the block's keys)
            const std::uint64_t upTo = ~std::uint64_t{0} >> (63 - std::min(e, 63));
            return k + static_cast<std::size_t>(std::popcount(b.written & upTo));
        };
        // Nearly every block ends no line, one or two: those are noted
        // without a branch on how many or on where a mark stands, which are
        // guessed wrong so often that the table lookups of the next blocks
        // could not start early.
        const std::uint64_t ends = b.masks.lineEnds;
        const int endCount = std::popcount(ends);
        if (endCount <= 2) {
            at.room(2);
            const std::size_t line = at.buffers.lines;
            const int first = std::countr_zero(ends), second = std::countr_zero(ends & (ends - 1));
            // The notes of the lines that end at first and at second, and of the one that goes on.
            unsigned lineNotes[3] = {at.notes, 0, 0};
            for (std::uint64_t m = b.marks; m != 0; m &= m - 1) {
                const int e = std::countr_zero(m);
                lineNotes[(e > first) + (e > second)] |= notes[e];
            }
            at.buffers.starts[line] = at.lineStart;
            at.buffers.keyEnds[line] = keyEnd(first);
            at.buffers.starts[line + 1] = i + static_cast<std::size_t>(first) + 2;
            at.buffers.keyEnds[line + 1] = keyEnd(second);
            for (int j = 0; j < endCount; ++j) {
                if (lineNotes[j] & (kChanges | kUpper)) {
                    at.buffers.marked.push_back({line + static_cast<std::size_t>(j), lineNotes[j]});
                }
            }
            at.buffers.lines = line + static_cast<std::size_t>(endCount);
            at.notes = lineNotes[endCount];
            const std::size_t lastEnd = i + static_cast<std::size_t>(endCount == 2 ? second : first);
            at.lastEnd = endCount ? lastEnd : at.lastEnd;
            at.lineStart = endCount ? lastEnd + 2 : at.lineStart;
        } else {
            for (std::uint64_t events = ends | b.marks; events != 0; events &= events - 1) {
                const int e = std::countr_zero(events);
                if (ends >> e & 1) {
                    at.endLine(i + static_cast<std::size_t>(e), keyEnd(e), at.notes);
                    at.notes = 0;
                } else {
                    at.notes |= notes[e];
                }
            }
        }
        k += static_cast<std::size_t>(std::popcount(b.written));
        i += 64;
        carry = b.masks.pairs >> 63;
    }
    at.i = i + carry;
    at.k = k;
    at.stopByte = at.stopByte || stops != 0;
}

[[gnu::target("avx2,popcnt")]] void WalkKeyBlocksAvx2(const KeyWalkTables& walk, const unsigned char* p,
                                                       std::size_t n, char* keys, KeyLineWalk& at) {
    WalkWideBlocks<WalkBlockAvx2>(walk, p, n, keys, at);
}

[[gnu::target(WY_AVX512)]] void WalkKeyBlocksAvx512(const KeyWalkTables& walk, const unsigned char* p, std::size_t n,
                                                     char* keys, KeyLineWalk& at) {
    WalkWideBlocks<WalkBlockAvx512>(walk, p, n, keys, at);
}

#endif

std::atomic<ScanWalk> chosenScanWalk{ScanWalksHere().back()};

// What WalkKeyLines walked.
struct KeyLines {
    std::size_t keyLength;  // of the keys written
    std::size_t lastEnd;    // where the last line ends
    bool stopByte;          // the text holds a 0x00 or 0x1A byte
};

// Walks the lines of a part of a bank text (`terminated` as in LoadLines)
// for ScanLinesByKey: writes their key letters to `keys`, each line's ended
// by '\n', and notes in `buffers` where each starts, where its keys end, and
// the lines to look at again.
[[gnu::noinline]] KeyLines WalkKeyLines(std::string_view text, bool terminated, char* keys, ScanBuffers& buffers) {
    const auto& walk = KeyWalk();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    buffers.lines = 0;
    buffers.marked.clear();
    KeyLineWalk at{buffers};
#if defined(WY_WIDE)
    switch (chosenScanWalk.load(std::memory_order_relaxed)) {
        case ScanWalk::kAvx512: WalkKeyBlocksAvx512(walk, p, n, keys, at); break;
        case ScanWalk::kAvx2: WalkKeyBlocksAvx2(walk, p, n, keys, at); break;
        case ScanWalk::kPlain: WalkKeyBlocks(walk, p, n, keys, at); break;
    }
#elif defined(__SSE2__)
    WalkKeyBlocks(walk, p, n, keys, at);
#endif
    const bool stopByte = at.stopByte || TextUpToStop(text.substr(at.i)).size() < n - at.i;
    // Past the LF of a CR LF that ended the last block.
    std::size_t i = std::max(at.i, at.lineStart);
    // The rest a line at a time; the line walked last may go on.
    for (bool goesOn = at.lineStart < i;; goesOn = false) {
        if (!goesOn) {
            if (i == n && !terminated) break;
            at.lineStart = i;
        }
        const KeyedLine walked = WalkKeys(walk, p, i, n, keys, at.k);
        at.k = walked.keyEnd;
        keys[at.k++] = '\n';
        at.endLine(walked.end, at.k, at.notes | walked.notes);
        at.notes = 0;
        if (!walked.ended) break;
        i = walked.end + 2;
    }
    at.room(8);
    std::fill_n(buffers.keyEnds.begin() + static_cast<std::ptrdiff_t>(buffers.lines), 8, ~std::size_t{0});
    return {at.k, at.lastEnd, stopByte};
}

// Waits a short while for `ready` to hold, without sleeping, where another
// core can make it so: a sleeping thread is woken only after tens of
// microseconds on some systems (virtual machines especially), which pieces
// of a scan, each a millisecond or so, feel. Says whether it holds.
template <typename Ready>
bool SpinUntil(Ready ready) {
    static const bool cores = std::thread::hardware_concurrency() > 1;
    if (!cores) return ready();
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    for (unsigned n = 1;; ++n) {
        if (ready()) return true;
        if (n % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
#if defined(__SSE2__)
        _mm_pause();
#endif
    }
}

// A thread kept for the second halves of one scan after another: starting a
// thread for every piece of a large bank would cost more than the pieces.
// One scan uses it at a time; another finds it taken and starts its own.
class ScanHelper {
public:
    // The helper for one scan at a time: a lock held while this scan may use
    // it, not held when another scan has it or no thread can be started.
    std::unique_lock<std::mutex> take() {
        std::unique_lock lease(taken_, std::try_to_lock);
        if (lease && !started()) lease.unlock();
        return lease;
    }
    // Starts `job` on the helper, which the caller has taken.
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(job);
            done_ = false;
            posted_ = true;
        }
        changed_.notify_all();
    }
    // Waits for the job posted last, and gives what it threw, or nothing.
    std::exception_ptr wait() {
        SpinUntil([this] { return !posted_.load(std::memory_order_acquire); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        return std::exchange(jobError_, nullptr);
    }
    // Runs `job` on the helper while `here` runs on this thread, or, when the
    // helper is taken or cannot be started, as RunTogether does; an exception
    // from either is passed on once both are done.
    template <typename Job, typename Here>
    void runTogether(Job&& job, Here&& here) {
        const auto lease = take();
        if (!lease) {
            RunTogether(true, job, here);
            return;
        }
        post(job);
        const std::exception_ptr hereError = ExceptionFrom(here);
        if (const std::exception_ptr jobError = wait()) std::rethrow_exception(jobError);
        if (hereError) std::rethrow_exception(hereError);
    }

private:
    bool started() {
        if (thread_.joinable()) return true;
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
    [[noreturn]] void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            lock.unlock();
            SpinUntil([this] { return posted_.load(std::memory_order_acquire); });
            lock.lock();
            changed_.wait(lock, [this] { return bool(job_); });
            std::function<void()> job = std::move(job_);
            job_ = nullptr;
            lock.unlock();
            const std::exception_ptr error = ExceptionFrom(job);
            lock.lock();
            jobError_ = error;
            done_ = true;
            posted_ = false;
            changed_.notify_all();
        }
    }

    std::mutex taken_;  // held by the scan using the helper
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::function<void()> job_;
    bool done_ = true;
    std::atomic<bool> posted_ = false;  // a job is posted and not yet done; looked at unguarded while spinning
    std::exception_ptr jobError_;
    std::thread thread_;
};

// The helper the scans share, kept to the end of the process, whose exit
// ends its thread.
ScanHelper& KeptHelper() {
    static auto* helper = new ScanHelper;
    return *helper;
}

// Whether a search for the folded text s looks in the lines' keys: keys
// hold only the letters a to z, so a text with any other byte cannot match
// one.
bool IsKeyText(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// ScanLines for a text s of the letters a to z, a pinyin text: the lines'
// key letters are walked out of the text into one buffer, each line's
// ended by a byte that is no letter, and s is looked for in that buffer at
// once, as a search of loaded keys does. Only the lines with a hit, an
// upper-case letter or a character the load changes are then looked at one
// by one, in order. Gives false, listing nothing, for a text with a 0x00 or
// 0x1A byte, when told to look for them.
bool ScanLinesByKey(std::string_view text, bool terminated, std::string_view s, const HitWriter& write,
                    std::string& out, ScanBuffers& buffers, bool lookForStops) {
    const std::size_t n = text.size();
    std::string& keyBuffer = buffers.keys;
    const auto& starts = buffers.starts;
    const auto& keyEnds = buffers.keyEnds;
    const auto& marked = buffers.marked;
    // At most a letter per two bytes and a separator per line of two bytes or
    // more (its CR LF), and the last; and room for a wide walker's stores.
    if (keyBuffer.size() < n + 66) keyBuffer.resize(n + 66);
    char* keys = keyBuffer.data();
    const KeyLines walked = WalkKeyLines(text, terminated, keys, buffers);
    if (lookForStops && walked.stopByte) return false;
    const std::size_t k = walked.keyLength, lastEnd = walked.lastEnd;
    // The lines whose keys hold s, in order: each candidate's line is found
    // by counting the key ends before it from the last one, eight at a time
    // without a branch (WalkKeyLines puts eight ends after the last line that
    // no place reaches), since hits of a text with many are near each other.
    const std::string_view keyText(keys, k);
    const std::size_t lines = buffers.lines;
    auto lineEnd = [&](std::size_t line) { return line + 1 < lines ? starts[line + 1] - 2 : lastEnd; };
    std::string line, key, folded;
    const char first = s.front(), firstUpper = static_cast<char>(first - 0x20);
    auto m = marked.begin();
    std::size_t pos = 0, from = 0;
    for (;;) {
        std::size_t hit = lines;
        std::size_t at = FindBytes(keyText, s, pos);
        if (at != std::string_view::npos) {
            hit = from;
            for (std::size_t ended = 8; ended == 8; hit += ended) {
                ended = 0;
                for (std::size_t j = 0; j < 8; ++j) ended += keyEnds[hit + j] <= at;
            }
        }
        // The marked lines before the hit's, and the hit's own when marked.
        for (; m != marked.end() && m->line <= hit; ++m) {
            const std::size_t lineStart = starts[m->line];
            const std::string_view raw = text.substr(lineStart, lineEnd(m->line) - lineStart);
            // Folding lowers one-byte letters and the load makes letters
            // upper-case or of some two-byte characters, nothing else: a line
            // with none of those, or without s's first letter in either case,
            // cannot hold s once loaded and folded.
            const bool mayHold = (m->notes & kToLetter) || ((m->notes & (kUpper | kLower)) &&
                                                           (raw.find(first) != std::string_view::npos ||
                                                            raw.find(firstUpper) != std::string_view::npos));
            if (m->notes & kChanges) {
                // The load keeps the key letters of a line, so the line is
                // made only when its keys hold s or its text may. A line in
                // the quoted form loses its first and last byte, which
                // keeps them only when those are quotes of their own.
                const bool keysKept = !(m->notes & kEquals) || (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"' &&
                                                                CharBoundaryBefore(raw, raw.size() - 1) == raw.size() - 1);
                if (keysKept && m->line != hit && !mayHold) continue;
                line.clear();
                key.clear();
                WalkedLine walked = WalkLine(text, lineStart, line, key);
                if (walked.equals) RedoIfQuoted(text, lineStart, walked, line, 0, key, 0);
                if (Contains(key, s)) write(out, line);
                std::string_view compared = line;
                if (walked.upper) {
                    folded.clear();
                    AppendFoldedForSearch(folded, line);
                    compared = folded;
                }
                if (Contains(compared, s)) write(out, line);
                continue;
            }
            if (m->line == hit) write(out, raw);
            if (!mayHold) continue;
            folded.clear();
            AppendFoldedForSearch(folded, raw);
            if (Contains(folded, s)) write(out, raw);
        }
        if (hit == lines) break;
        const bool wasMarked = m != marked.begin() && std::prev(m)->line == hit;
        if (!wasMarked) write(out, text.substr(starts[hit], lineEnd(hit) - starts[hit]));
        pos = keyEnds[hit];
        from = hit + 1;
    }
    return true;
}

// ScanBankText over a part of a bank text (`terminated` as in LoadLines), for
// the folded text s. A line the load keeps as it is is compared where it
// stands, its key letters as they are walked, and it is folded only when
// both it and s hold a letter; any other line (and every line, for a key
// text too long for the matcher) is made as LoadLines makes it, into buffers
// used again for the next line. With lookForStops, gives false, having
// listed what counts for nothing, when the text holds a 0x00 or 0x1A byte:
// the text may stop there.
bool ScanLines(std::string_view text, bool terminated, std::string_view searchText, std::string_view s,
               const HitWriter& write, std::string& out, ScanBuffers& buffers, bool lookForStops) {
    // The walk of a pinyin text looks for stop bytes as it goes; here they
    // are looked for first, which also brings the text into the cache.
    if (IsKeyText(s)) return ScanLinesByKey(text, terminated, s, write, out, buffers, lookForStops);
    if (lookForStops && TextUpToStop(text).size() < text.size()) return false;
    // A search text that folds to nothing matches every key with a letter:
    // every line is then made as the load makes it, its key included.
    const bool walkAll = s.empty() && !searchText.empty();
    // A text with a one-byte letter is not found in a line without one.
    bool needsLetter = false;
    for (std::size_t i = 0; i < s.size(); i += CharWidth(s, i)) {
        needsLetter = needsLetter || (s[i] >= 'a' && s[i] <= 'z');
    }
    std::string line, key, folded;
    // Writes the line as often as it is listed: once for every test it passes.
    auto list = [&](std::string_view item, std::string_view compared, bool keyMatched) {
        if (searchText.empty()) {
            write(out, item);
            return;
        }
        if (keyMatched) write(out, item);
        if (Contains(compared, s)) write(out, item);
    };
    std::size_t next = 0;
    for (std::size_t i = 0;;) {
        if (i == text.size() && !terminated) break;
        const std::size_t lineStart = i;
        const ScannedLine scanned = ScanLine(text, lineStart);
        i = scanned.end;
        if (scanned.kept && !walkAll) {
            std::string_view raw = text.substr(lineStart, i - lineStart);
            // Folding a kept line lowers its letters and nothing else, so it
            // matters only to a text with a letter.
            std::string_view compared = raw;
            if (!needsLetter && !s.empty()) {
                // The next place the text stands in the bytes, found across
                // lines at once: a line before it cannot hold the text.
                if (next < lineStart) next = FindBytes(text, s, lineStart);
                if (next == std::string_view::npos || next + s.size() > i) compared = {};
            } else if (needsLetter && !scanned.upper) {
                compared = {};
            } else if (needsLetter) {
                folded.clear();
                AppendFoldedForSearch(folded, raw);
                compared = folded;
            }
            list(raw, compared, false);
        } else {
            line.clear();
            key.clear();
            WalkedLine walked = WalkLine(text, lineStart, line, key);
            if (walked.equals) RedoIfQuoted(text, lineStart, walked, line, 0, key, 0);
            std::string_view compared = line;
            if (walked.upper) {
                folded.clear();
                AppendFoldedForSearch(folded, line);
                compared = folded;
            }
            list(line, compared, s.empty() && Contains(key, s));
        }
        if (!scanned.ended) break;
        i += 2;
    }
    return true;
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
    std::string folded;
    AppendFoldedForSearch(folded, text);
    return folded;
}

std::string_view SearchList::folded(std::size_t i) const {
    auto it = std::lower_bound(foldedLines_.begin(), foldedLines_.end(), i);
    if (it == foldedLines_.end() || *it != i) return lines_[i];
    return folded_[static_cast<std::size_t>(it - foldedLines_.begin())];
}

void SearchList::add(std::string_view line) {
    lines_.add(line);
    keys_.addWritten([line](std::string& out) { AppendPinyinInitials(out, line, true); });
    AddFoldedIfDifferent(folded_, foldedLines_, size() - 1, line);
}

void SearchList::addAll(const TextArray& lines) {
    std::size_t before = size();
    try {
        lines_.addAll(lines);
        keys_.reserve(keys_.size() + lines.size(), keys_.bytes().size() + lines.bytes().size() / 3);
        // A large bank is folded and keyed on two threads at once; the
        // buffers are separate, so the threads share nothing but the lines.
        RunTogether(
            lines.size() >= 65536,
            [&] {
                for (std::string_view line : lines) {
                    keys_.addWritten([line](std::string& out) { AppendPinyinInitials(out, line, true); });
                }
            },
            [&] {
                for (std::size_t i = 0; i < lines.size(); ++i) AddFoldedIfDifferent(folded_, foldedLines_, before + i, lines[i]);
            });
    } catch (...) {
        // Out of memory part way: the list stays as it was, forms included.
        truncate(before);
        throw;
    }
}

void SearchList::addBankText(std::string_view text, std::size_t parallelFrom) {
    const std::size_t before = size();
    try {
        const std::size_t guess = LinesGuess(text);
        lines_.reserve(before + guess, lines_.bytes().size() + text.size());  // a load never makes a line longer
        keys_.reserve(before + guess, keys_.bytes().size() + text.size() / 2);
        const std::size_t split = LineEndNearMiddle(text, parallelFrom);
        if (split == std::string_view::npos) {
            LoadLines(text, false, {lines_, keys_, folded_, foldedLines_});
            return;
        }
        // Two halves at once, split at a line end; the second half's lines
        // are loaded apart and then added behind the first half's, the lines
        // and the keys at once.
        std::string_view second = text.substr(split + 2);
        TextArray lines, keys, folded;
        std::vector<std::size_t> foldedLines;
        lines.reserve(guess / 2, second.size());
        keys.reserve(guess / 2, second.size() / 2);
        RunTogether(
            true, [&] { LoadLines(second, false, {lines, keys, folded, foldedLines}); },
            [&] { LoadLines(text.substr(0, split), true, {lines_, keys_, folded_, foldedLines_}); });
        const std::size_t base = size();
        RunTogether(
            true, [&] { lines_.addAll(lines); },
            [&] {
                keys_.addAll(keys);
                folded_.addAll(folded);
                for (std::size_t line : foldedLines) foldedLines_.push_back(base + line);
            });
    } catch (...) {
        truncate(before);
        throw;
    }
}

void SearchList::setFolded(std::size_t i, std::string_view line) {
    std::string folded = FoldForSearch(line);
    auto it = std::lower_bound(foldedLines_.begin(), foldedLines_.end(), i);
    auto k = static_cast<std::size_t>(it - foldedLines_.begin());
    bool kept = it != foldedLines_.end() && *it == i;
    if (folded == line) {
        if (kept) {
            folded_.removeAt(k);
            foldedLines_.erase(it);
        }
    } else if (kept) {
        folded_.replaceAt(k, folded);
    } else {
        folded_.insertAt(k, folded);
        foldedLines_.insert(it, i);
    }
}

void SearchList::removeAt(std::size_t i) {
    lines_.removeAt(i);
    keys_.removeAt(i);
    auto it = std::lower_bound(foldedLines_.begin(), foldedLines_.end(), i);
    if (it != foldedLines_.end() && *it == i) {
        folded_.removeAt(static_cast<std::size_t>(it - foldedLines_.begin()));
        it = foldedLines_.erase(it);
    }
    for (; it != foldedLines_.end(); ++it) --*it;
}

void SearchList::replaceAt(std::size_t i, std::string_view line) {
    lines_.replaceAt(i, line);
    std::string key;
    AppendPinyinInitials(key, line, true);
    keys_.replaceAt(i, key);
    setFolded(i, line);
}

void SearchList::assign(const TextArray& lines) {
    clear();
    addAll(lines);
}

void SearchList::clear() {
    lines_.clear();
    keys_.clear();
    folded_.clear();
    foldedLines_.clear();
    foldedLines_.shrink_to_fit();
}

void SearchList::truncate(std::size_t n) {
    lines_.truncate(n);
    keys_.truncate(n);
    auto k = static_cast<std::size_t>(std::lower_bound(foldedLines_.begin(), foldedLines_.end(), n) - foldedLines_.begin());
    folded_.truncate(k);
    foldedLines_.resize(k);
}

std::vector<std::size_t> SearchList::textMatches(std::string_view s, std::size_t first, std::size_t end) const {
    // Lines that are their own folded form are searched in the lines
    // themselves, the others in their folded forms; the two sets of line
    // numbers are merged in order.
    auto from = std::lower_bound(foldedLines_.begin(), foldedLines_.end(), first);
    auto to = std::lower_bound(from, foldedLines_.end(), end);
    std::vector<std::size_t> plain = Matches(lines_, s, first, end);
    std::vector<std::size_t> byFold = Matches(folded_, s, static_cast<std::size_t>(from - foldedLines_.begin()),
                                              static_cast<std::size_t>(to - foldedLines_.begin()));
    std::vector<std::size_t> hits;
    hits.reserve(plain.size() + byFold.size());
    auto f = byFold.begin();
    auto kept = from;  // the next line with a folded form
    for (std::size_t line : plain) {
        while (kept != to && *kept < line) ++kept;
        if (kept != to && *kept == line) continue;  // compared by its folded form
        for (; f != byFold.end() && foldedLines_[*f] < line; ++f) hits.push_back(foldedLines_[*f]);
        hits.push_back(line);
    }
    for (; f != byFold.end(); ++f) hits.push_back(foldedLines_[*f]);
    return hits;
}

void SearchList::addHits(TextArray& hits, std::string_view s, std::string_view tag, std::size_t first,
                         std::size_t end) const {
    // Keys hold only the letters a to z: a text with any other byte cannot match one.
    bool letters = std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    std::vector<std::size_t> byKey = letters ? Matches(keys_, s, first, end) : std::vector<std::size_t>{};
    std::vector<std::size_t> byText = textMatches(s, first, end);
    std::size_t bytes = 0;
    for (std::size_t i : byKey) bytes += tag.size() + lines_[i].size();
    for (std::size_t i : byText) bytes += tag.size() + lines_[i].size();
    hits.reserve(hits.size() + byKey.size() + byText.size(), hits.bytes().size() + bytes);
    auto k = byKey.begin(), t = byText.begin();
    while (k != byKey.end() || t != byText.end()) {
        std::size_t next = std::min(k == byKey.end() ? end : *k, t == byText.end() ? end : *t);
        // A line that passes both tests is listed twice, the pinyin hit first.
        if (k != byKey.end() && *k == next) {
            hits.add(tag, lines_[next]);
            ++k;
        }
        if (t != byText.end() && *t == next) {
            hits.add(tag, lines_[next]);
            ++t;
        }
    }
}

TextArray HitList(const SearchList& custom, const SearchList& bank, std::string_view searchText) {
    TextArray hits;
    if (searchText.empty()) {
        hits = bank.lines();
        return hits;
    }
    std::string s = FoldForSearch(searchText);
    custom.addHits(hits, s, kCustomTag, 0, custom.size());
    // A large main bank is searched in two halves at once; the second half's
    // hits follow the first's, so the order is that of one pass.
    std::size_t half = bank.size() >= 65536 ? bank.size() / 2 : bank.size();
    TextArray later;
    RunTogether(
        half < bank.size(), [&] { bank.addHits(later, s, {}, half, bank.size()); },
        [&] { bank.addHits(hits, s, {}, 0, half); });
    hits.addAll(later);
    return hits;
}

std::vector<ScanWalk> ScanWalksHere() {
    std::vector<ScanWalk> walks = {ScanWalk::kPlain};
#if defined(WY_WIDE)
    if (HasAvx2()) walks.push_back(ScanWalk::kAvx2);
    if (HasAvx512()) walks.push_back(ScanWalk::kAvx512);
#endif
    return walks;
}

void UseScanWalk(ScanWalk walk) { chosenScanWalk = walk; }

namespace {

// ScanBankText, told whether the text may hold a stop byte.
std::size_t ScanBankPart(std::string_view text, std::string_view searchText, const HitWriter& write,
                         const HitFinisher& finish, std::string& out, std::size_t parallelFrom, bool lookForStops) {
    const std::string s = FoldForSearch(searchText);
    const std::size_t split = LineEndNearMiddle(text, parallelFrom);
    const std::size_t had = out.size();
    static ScanBufferPool pool;
    auto scan = [&](std::string_view part, bool terminated, std::string& into, ScanBuffers& buffers) {
        if (!finish) return ScanLines(part, terminated, searchText, s, write, into, buffers, lookForStops);
        buffers.written.clear();
        if (!ScanLines(part, terminated, searchText, s, write, buffers.written, buffers, lookForStops)) return false;
        finish(into, buffers.written);
        return true;
    };
    auto first = pool.take();
    bool whole = true;
    if (split == std::string_view::npos) {
        whole = scan(text, false, out, *first);
    } else {
        auto second = pool.take();
        second->items.clear();
        bool secondWhole = true;
        KeptHelper().runTogether([&] { secondWhole = scan(text.substr(split + 2), false, second->items, *second); },
                                 [&] { whole = scan(text.substr(0, split), true, out, *first); });
        whole = whole && secondWhole;
        if (whole) out += second->items;
        pool.give(std::move(second));
    }
    pool.give(std::move(first));
    if (whole) return text.size();
    // A byte a text may stop at: what was listed goes, and the text before
    // the stop (which that byte need not be) is scanned.
    out.resize(had);
    const std::string_view before = TextUpToStop(text);
    ScanBankPart(before, searchText, write, finish, out, parallelFrom, false);
    return before.size();
}

}  // namespace

std::size_t ScanBankText(std::string_view text, std::string_view searchText, const HitWriter& write, std::string& out,
                         std::size_t parallelFrom, const HitFinisher& finish) {
    return ScanBankPart(text, searchText, write, finish, out, parallelFrom, true);
}

void PrepareScan(std::string_view searchText) {
    if (IsKeyText(FoldForSearch(searchText))) {
        KeyWalk();
    } else {
        LoadTable();
    }
}

void ScanBankPieces(const PieceSource& next, std::string_view searchText, const HitWriter& write,
                    const HitFinisher& finish, const ItemsTaker& take, std::size_t parallelFrom) {
    using Clock = std::chrono::steady_clock;
    ScanHelper& helper = KeptHelper();
    const auto lease = helper.take();
    // Scans a part of a piece into `into`, timed; false when it stops.
    auto scan = [&](std::string_view part, std::string& into, Clock::duration& took) {
        const auto start = Clock::now();
        into.clear();
        const bool whole = ScanBankText(part, searchText, write, into, ~std::size_t{0}, finish) == part.size();
        took = Clock::now() - start;
        return whole;
    };
    // The share of each piece scanned here, before a line end; the rest is
    // scanned on the helper, and set so that this thread, which also hands
    // the items on, and the helper are done together.
    double share = 0.5;
    auto split = [&](std::string_view piece) {
        if (!lease || piece.size() < parallelFrom) return piece.size();
        const auto middle = static_cast<std::size_t>(static_cast<double>(piece.size()) * share);
        const std::size_t at = FindAtBoundary(piece, "\r\n", CharBoundaryBefore(piece, middle));
        return at == std::string_view::npos ? piece.size() : at + 2;
    };
    std::string here, there[2];
    Clock::duration hereTook{}, thereTook{};
    bool thereWhole = true, posted = false;
    auto startThere = [&](std::string_view part, std::string& into) {
        posted = !part.empty();
        if (posted) {
            helper.post([&, part] { thereWhole = scan(part, into, thereTook); });
        } else {
            into.clear();
            thereWhole = true;
            thereTook = {};
        }
    };
    // Waits for the helper's part, and passes on an exception from here or
    // there once the helper is done: its job uses what is here.
    auto settle = [&](const std::exception_ptr& error) {
        const std::exception_ptr thereError = posted ? helper.wait() : nullptr;
        posted = false;
        if (error) std::rethrow_exception(error);
        if (thereError) std::rethrow_exception(thereError);
    };
    std::optional<std::string_view> piece = next();
    if (!piece) return;
    std::size_t at = split(*piece), turn = 0;
    startThere(piece->substr(at), there[turn]);
    for (;;) {
        bool hereWhole = true;
        settle(ExceptionFrom([&] { hereWhole = scan(piece->substr(0, at), here, hereTook); }));
        // The next piece's second part goes to the helper before this
        // piece's items are taken; a stop byte ends the text.
        const std::string& thereItems = there[turn];
        const std::size_t hereSize = at, thereSize = piece->size() - at;
        const Clock::duration thisThereTook = thereTook;
        piece = hereWhole && thereWhole ? next() : std::nullopt;
        if (piece) {
            at = split(*piece);
            turn ^= 1;
            startThere(piece->substr(at), there[turn]);
        }
        const auto start = Clock::now();
        if (const std::exception_ptr error = ExceptionFrom([&] {
                take(here);
                if (hereWhole) take(thereItems);
            })) {
            settle(error);
        }
        const auto took = static_cast<double>((Clock::now() - start).count());
        if (!piece) return;
        // What a byte takes on either side, and the share that balances the
        // next piece; between it and the last share, as pieces differ.
        if (hereSize > 0 && thereSize > 0) {
            const double perByteHere = static_cast<double>(hereTook.count()) / static_cast<double>(hereSize);
            const double perByteThere = static_cast<double>(thisThereTook.count()) / static_cast<double>(thereSize);
            const double balanced =
                (perByteThere - took / static_cast<double>(piece->size())) / (perByteHere + perByteThere);
            share = std::clamp((share + balanced) / 2, 0.1, 0.9);
        }
    }
}

}  // namespace wy
