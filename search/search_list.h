// The lists a search runs over, with what the search compares cached.
//
// A search compares the lowered, half-width form of every line and of its
// pinyin key with the lowered search text. SearchList keeps both forms beside
// the lines and updates them with every change, so a search over a million
// lines is one pass over a few buffers and gives exactly the result of
// computing every form afresh. Most lines of a bank are their own folded form
// (no letters, nothing full-width), so a folded form is kept only for the
// lines it differs from.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_array.h"

namespace wy {

// "(自定义)": the tag in front of every hit from the custom bank.
inline constexpr std::string_view kCustomTag = "(\xD7\xD4\xB6\xA8\xD2\xE5)";

class SearchList {
public:
    const TextArray& lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }

    // The pinyin key of line i, in lower case.
    std::string_view key(std::size_t i) const { return keys_[i]; }
    // The folded form of line i: FoldForSearch(line).
    std::string_view folded(std::size_t i) const;

    void add(std::string_view line);
    void addAll(const TextArray& lines);
    // Adds the lines a load into the main bank stores from a bank text: each
    // line of Split(text, "\r\n") through ImportBankLine and then
    // NormalizeQuestion. Lines, keys and folded forms are made in one pass per
    // line, and a text of at least parallelFrom bytes in two halves at once.
    void addBankText(std::string_view text, std::size_t parallelFrom = kParallelLoadBytes);
    void removeAt(std::size_t i);
    void replaceAt(std::size_t i, std::string_view line);
    void assign(const TextArray& lines);
    void clear();
    // Keeps the first n lines, and the memory of the others for lines to come.
    void truncate(std::size_t n);

    // Appends to hits, in line order, every line of [first, end) once if its
    // lowered pinyin key contains s and once more if its folded form
    // (ToLower(ToHalfWidth)) contains s at a character boundary, each with the
    // tag in front; s is folded already.
    void addHits(TextArray& hits, std::string_view s, std::string_view tag, std::size_t first,
                 std::size_t end) const;

    static constexpr std::size_t kParallelLoadBytes = 1 << 18;

private:
    // Line numbers [first, end) whose folded form contains s at a character boundary.
    std::vector<std::size_t> textMatches(std::string_view s, std::size_t first, std::size_t end) const;
    // Keeps the folded form of line i, which has just changed, when it differs from the line.
    void setFolded(std::size_t i, std::string_view line);

    TextArray lines_, keys_;
    // The folded forms that differ from their lines, in line order, and the
    // numbers of those lines.
    TextArray folded_;
    std::vector<std::size_t> foldedLines_;
};

// The folded form a search compares: ToLower(ToHalfWidth(text)).
std::string FoldForSearch(std::string_view text);

// The items a search for the (normalised) text lists, in order: for every
// custom line and then every main line, the line once if its pinyin key
// contains the text and once more if the line itself does; custom hits carry
// kCustomTag. An empty text lists every main line and nothing else.
TextArray HitList(const SearchList& custom, const SearchList& bank, std::string_view searchText);

// How ScanBankText walks a text for the key letters of its lines, 64 bytes
// at a time: with the widest instructions the processor has, unless told
// otherwise (the tests and benchmarks try each). Every walk finds the same.
enum class ScanWalk { kPlain, kAvx2, kAvx512 };
std::vector<ScanWalk> ScanWalksHere();  // the walks this processor can run, the widest last
void UseScanWalk(ScanWalk walk);

// Appends to out what a search for the (normalised) text lists from the lines
// that addBankText(text) loads, without keeping those lines: the items of
// HitList with no custom lines, in order, each through write(out, item). A
// text of at least parallelFrom bytes is scanned in two halves at once, each
// into its own buffer. With `finish`, each half's items are written into a
// buffer apart and then appended to out by finish(out, items), on the half's
// own thread: many lines are converted to UTF-8 faster at once than one by
// one. The text ends before its first stop byte, as TextUpToStop cuts it:
// only that part is scanned, and its length returned.
using HitWriter = std::function<void(std::string& out, std::string_view item)>;
using HitFinisher = std::function<void(std::string& out, std::string_view items)>;
std::size_t ScanBankText(std::string_view text, std::string_view searchText, const HitWriter& write, std::string& out,
                         std::size_t parallelFrom = SearchList::kParallelLoadBytes, const HitFinisher& finish = {});

// Makes the tables a scan for the (normalised) text looks characters up in,
// which its first piece would otherwise wait for: for a caller with other
// work to do meanwhile, done on another thread.
void PrepareScan(std::string_view searchText);

// ScanBankText over a bank text that next() gives a piece at a time (whole
// lines, each piece valid until the next call), handing each piece's items
// to take(items) in order, and stopping at the text's first stop byte. A
// piece of at least parallelFrom bytes is scanned in two parts at once, as
// ScanBankText does, but the next piece's second part is scanned while a
// piece's items are taken (written, which may cost as much as the scan), and
// the parts are sized so that both threads are done together.
using PieceSource = std::function<std::optional<std::string_view>()>;
using ItemsTaker = std::function<void(std::string_view items)>;
void ScanBankPieces(const PieceSource& next, std::string_view searchText, const HitWriter& write,
                    const HitFinisher& finish, const ItemsTaker& take,
                    std::size_t parallelFrom = SearchList::kParallelLoadBytes);

}  // namespace wy
