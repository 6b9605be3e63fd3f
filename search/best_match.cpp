#include "search/best_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/run_together.h"

namespace wy {

namespace {

bool IsLetter(char16_t c) { return c >= 'A' && c <= 'Z'; }

// Calls emit(code) for every match character of the text, in order (see
// MatchCharacters). A letter or digit is held back until the next character
// shows whether it stands alone: a lone letter is an option letter.
template <typename Emit>
void ForEachMatchCharacter(std::string_view text, Emit&& emit) {
    char16_t held = 0;
    int run = 0;  // letters and digits in a row so far
    auto endRun = [&] {
        if (run == 1 && !IsLetter(held)) emit(held);
        run = 0;
    };
    for (std::size_t i = 0, n = text.size(); i < n;) {
        auto lead = static_cast<unsigned char>(text[i]);
        char16_t alnum = 0;
        if (lead >= 0x80) {
            if (i + 1 >= n) break;  // a lead byte without its second byte
            auto trail = static_cast<unsigned char>(text[i + 1]);
            i += 2;
            // Rows A1 to A9 hold punctuation, full-width forms and symbols;
            // the rest, Chinese characters above all, count as they are.
            if (lead < 0xA1 || lead > 0xA9) {
                endRun();
                emit(static_cast<char16_t>(lead << 8 | trail));
                continue;
            }
            if (lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9) alnum = static_cast<char16_t>(trail - 0xB0 + '0');
            else if (lead == 0xA3 && trail >= 0xC1 && trail <= 0xDA) alnum = static_cast<char16_t>(trail - 0xC1 + 'A');
            else if (lead == 0xA3 && trail >= 0xE1 && trail <= 0xFA) alnum = static_cast<char16_t>(trail - 0xE1 + 'A');
        } else {
            ++i;
            if (lead >= 'a' && lead <= 'z') alnum = static_cast<char16_t>(lead - 'a' + 'A');
            else if ((lead >= 'A' && lead <= 'Z') || (lead >= '0' && lead <= '9')) alnum = lead;
        }
        if (!alnum) {
            endRun();
            continue;
        }
        if (run == 0) {
            held = alnum;
        } else {
            if (run == 1) emit(held);
            emit(alnum);
        }
        ++run;
    }
    endRun();
}

// The distinct character pairs of the search text, in an open-addressing
// table small enough to stay in the first-level cache while lines stream by.
class PairTable {
public:
    explicit PairTable(const std::u16string& chars) {
        std::size_t capacity = 256;
        for (shift_ = 24; capacity < 4 * chars.size(); --shift_) capacity *= 2;
        keys_.assign(capacity, 0);
        for (std::size_t i = 1; i < chars.size(); ++i) {
            std::uint32_t key = Key(chars[i - 1], chars[i]);
            filter_[Hash(key) >> 22] |= std::uint64_t{1} << (Hash(key) >> 16 & 63);
            std::size_t slot = find(key);
            if (keys_[slot] == 0) {
                keys_[slot] = key;
                ++count_;
            }
        }
    }
    std::size_t count() const { return count_; }
    // False when the text surely lacks the pair, as it does for almost every
    // pair of a line: one bit test, and no branch the processor mispredicts.
    bool mayHold(std::uint32_t key) const { return filter_[Hash(key) >> 22] >> (Hash(key) >> 16 & 63) & 1; }
    std::size_t capacity() const { return keys_.size(); }
    // The slot of the key, or -1 when the text does not hold the pair.
    long slotOf(std::uint32_t key) const {
        std::size_t slot = find(key);
        return keys_[slot] == key ? static_cast<long>(slot) : -1;
    }
    static std::uint32_t Key(char16_t a, char16_t b) { return std::uint32_t{a} << 16 | b; }

private:
    static std::uint32_t Hash(std::uint32_t key) { return key * 0x9E3779B1u; }
    std::size_t find(std::uint32_t key) const {
        std::size_t mask = keys_.size() - 1, slot = Hash(key) >> shift_ & mask;
        while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & mask;
        return slot;
    }
    std::vector<std::uint32_t> keys_;  // 0 marks an empty slot; no pair is 0
    std::array<std::uint64_t, 1024> filter_{};  // one bit for each 16-bit hash of a pair
    int shift_;  // 32 - log2(capacity): the hash's top bits index the table
    std::size_t count_ = 0;
};

struct Candidate {
    std::uint32_t shared;  // distinct pairs of the text the line holds
    std::uint32_t own;     // characters of the line (one more than its pairs)
    std::size_t order;     // custom lines first, then bank lines, in list order
};

bool Better(const Candidate& a, const Candidate& b) {
    if (a.shared != b.shared) return a.shared > b.shared;
    if (a.own != b.own) return a.own < b.own;
    return a.order < b.order;
}

// Keeps the best kBestMatchMaxItems candidates, best first.
void Offer(std::vector<Candidate>& best, const Candidate& c) {
    if (best.size() == kBestMatchMaxItems && !Better(c, best.back())) return;
    best.insert(std::upper_bound(best.begin(), best.end(), c, Better), c);
    if (best.size() > kBestMatchMaxItems) best.pop_back();
}

// The best candidates among lines [first, end) of the list; orderBase is the
// order of its line 0.
std::vector<Candidate> Rank(const PairTable& pairs, const TextArray& lines, std::size_t first, std::size_t end,
                            std::size_t orderBase) {
    std::vector<Candidate> best;
    best.reserve(kBestMatchMaxItems + 1);
    // seen[slot] is the number of the last line (+ 1) that counted that pair,
    // so a pair a line holds twice counts once.
    std::vector<std::size_t> seen(pairs.capacity(), 0);
    std::size_t needed = (2 * pairs.count() + 4) / 5;  // 40 %, rounded up
    for (std::size_t i = first; i < end; ++i) {
        std::uint32_t shared = 0, own = 0;
        char16_t previous = 0;  // no pair of the text starts with 0
        ForEachMatchCharacter(lines[i], [&](char16_t c) {
            ++own;
            std::uint32_t key = PairTable::Key(previous, c);
            previous = c;
            if (!pairs.mayHold(key)) return;
            long slot = pairs.slotOf(key);
            if (slot >= 0 && seen[slot] != i + 1) {
                seen[slot] = i + 1;
                ++shared;
            }
        });
        if (shared > 0 && shared >= needed) Offer(best, {shared, own, orderBase + i});
    }
    return best;
}

}  // namespace

std::string CapturedText(std::string_view text) {
    std::string kept;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < kCapturedTextMaxCharacters;) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead >= 0x80 && i + 1 < text.size() ? 2 : 1;
        if (lead >= 0x20) {
            kept.append(text.substr(i, length));
            ++characters;
        }
        i += length;
    }
    return kept;
}

std::u16string MatchCharacters(std::string_view text) {
    std::u16string chars;
    ForEachMatchCharacter(text, [&](char16_t c) { chars.push_back(c); });
    return chars;
}

TextArray BestMatches(const SearchList& custom, const SearchList& bank, std::string_view text) {
    TextArray items;
    std::u16string chars = MatchCharacters(text);
    if (chars.size() < kBestMatchMinCharacters) return items;
    PairTable pairs(chars);
    std::size_t banked = custom.size();
    std::vector<Candidate> best = Rank(pairs, custom.lines(), 0, custom.size(), 0);
    // A large bank is ranked in two halves at once, one on each core.
    std::size_t half = bank.size() >= 65536 ? bank.size() / 2 : bank.size();
    std::vector<Candidate> first, later;
    RunTogether(
        half < bank.size(), [&] { later = Rank(pairs, bank.lines(), half, bank.size(), banked); },
        [&] { first = Rank(pairs, bank.lines(), 0, half, banked); });
    for (const Candidate& c : first) Offer(best, c);
    for (const Candidate& c : later) Offer(best, c);
    std::string customPrefix = std::string(kApproximateTag) + std::string(kCustomTag);
    for (const Candidate& c : best) {
        if (c.order < banked) items.add(customPrefix, custom[c.order]);
        else items.add(kApproximateTag, bank[c.order - banked]);
    }
    return items;
}

}  // namespace wy
