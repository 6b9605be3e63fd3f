#include "text/text_array.h"

#include <algorithm>

namespace wy {

// At a block's start the value becomes that block's first number with distance 0; anywhere else
// the compact form is given up for full values.
void LineOffsets::pushOther(Offset value) {
    if (!wide_ && near_.size() % kBlock == 0) {
        firsts_.push_back(value);
        near_.push_back(0);
        return;
    }
    if (!wide_) widen();
    all_.push_back(value);
}

void LineOffsets::truncate(std::size_t n) {
    if (wide_) {
        all_.resize(n);
        return;
    }
    near_.resize(n);
    firsts_.resize((n + kBlock - 1) / kBlock);
}

void LineOffsets::reserve(std::size_t n) {
    if (wide_) {
        all_.reserve(n);
        return;
    }
    near_.reserve(n);
    firsts_.reserve((n + kBlock - 1) / kBlock);
}

void LineOffsets::widen() {
    std::vector<Offset> all;
    // The capacity reserved for the compact form carries over, and there is room for at least one
    // more value.
    all.reserve(std::max(near_.capacity(), size() + 1));
    for (std::size_t i = 0; i < size(); ++i) all.push_back((*this)[i]);
    all_ = std::move(all);
    near_ = {};
    firsts_ = {};
    wide_ = true;
}

// Keeps values [0, i), then value if given, then [rest, size): insert passes rest = i, erase rest
// = i + 1. The fresh store holds one 0 from the start (makeOwn counts on it), which truncate(0)
// empties.
void LineOffsets::rebuild(std::size_t i, const Offset* value, std::size_t rest) {
    LineOffsets next;
    next.truncate(0);
    next.reserve(size() + 1);
    for (std::size_t k = 0; k < i; ++k) next.push_back((*this)[k]);
    if (value) next.push_back(*value);
    for (std::size_t k = rest; k < size(); ++k) next.push_back((*this)[k]);
    *this = std::move(next);
}

void LineOffsets::insert(std::size_t i, Offset value) { rebuild(i, &value, i); }

void LineOffsets::erase(std::size_t i) { rebuild(i, nullptr, i + 1); }

// Adds delta to every value from i on; a later block's values move along with its first number
// alone, so only the tail of i's own block needs its distances changed. A distance that would pass
// 65535 switches to full values first.
void LineOffsets::shiftFrom(std::size_t i, std::int64_t delta) {
    if (!wide_) {
        std::size_t block = i / kBlock;
        if (i % kBlock != 0) {
            // The rest of i's block moves away from its first number; the
            // numbers stay in order, so no distance falls below 0.
            const std::size_t end = std::min(size(), (block + 1) * kBlock);
            bool fits = true;
            for (std::size_t k = i; k < end; ++k) fits = fits && near_[k] + delta <= UINT16_MAX;
            if (fits) {
                for (std::size_t k = i; k < end; ++k) near_[k] = static_cast<std::uint16_t>(near_[k] + delta);
                ++block;
            } else {
                widen();
            }
        }
        if (!wide_) {
            for (std::size_t b = block; b < firsts_.size(); ++b) firsts_[b] = static_cast<Offset>(firsts_[b] + delta);
            return;
        }
    }
    for (std::size_t k = i; k < all_.size(); ++k) all_[k] = static_cast<Offset>(all_[k] + delta);
}

TextArray::TextArray() : storage_(std::make_shared<Storage>()) {}

TextArray::TextArray(std::initializer_list<std::string_view> lines) : TextArray() {
    for (auto line : lines) add(line);
}

TextArray TextArray::slice(std::size_t first, std::size_t n) const {
    TextArray part = *this;
    part.first_ = first_ + first;
    part.count_ = n;
    part.base_ = storage_->starts[part.first_];
    return part;
}

// For example, starts [0, 3, 7, 12] with first_ 1, count_ 2 and base_ 3 become a copy with starts
// [0, 4, 9] and bytes 3 to 12.
TextArray::Storage& TextArray::makeOwn() {
    if (storage_.use_count() == 1 && first_ == 0) {
        if (count_ + 1 < storage_->starts.size()) {  // lines behind this array's end are dropped
            storage_->bytes.resize(storage_->starts[count_]);
            storage_->starts.truncate(count_ + 1);
        }
        return *storage_;
    }
    auto own = std::make_shared<Storage>();
    std::string_view lines = bytes();
    own->bytes.assign(lines.data(), lines.size());
    own->starts.reserve(count_ + 1);
    for (std::size_t i = 1; i <= count_; ++i) own->starts.push_back(static_cast<Offset>(storage_->starts[first_ + i] - base_));
    storage_ = std::move(own);
    first_ = base_ = 0;
    return *storage_;
}

void TextArray::add(std::string_view line) { add(line, {}); }

void TextArray::add(std::string_view prefix, std::string_view rest) {
    addWritten([&](std::string& bytes) { bytes.append(prefix).append(rest); });
}

void TextArray::addAll(const TextArray& other) {
    if (empty() && storage_.use_count() == 1) {
        *this = other;  // shares other's buffer until either changes
        return;
    }
    // The copy keeps other's storage and window fixed while owned() may replace or trim this
    // array's storage.
    TextArray keep = other;  // other may be this array
    CheckSize(bytes().size() + keep.bytes().size());
    Storage& own = owned();
    std::size_t base = own.bytes.size();
    own.bytes.append(keep.bytes());
    // Grow by at least half, so that many additions in a row stay linear.
    std::size_t needed = own.starts.size() + keep.size();
    if (own.starts.capacity() < needed) own.starts.reserve(std::max(needed, own.starts.capacity() * 3 / 2));
    // Offsets are rebased onto the end of the existing bytes: with 10 bytes held and added lines
    // of 2 and 3 bytes, 12 and 15 are pushed.
    for (std::size_t i = 1; i <= keep.size(); ++i) own.starts.push_back(static_cast<Offset>(base + keep.start(i)));
    count_ += keep.size();
}

void TextArray::removeAt(std::size_t i) {
    replaceAt(i, {});  // line i becomes empty, so its two offsets are equal
    storage_->starts.erase(i + 1);
    --count_;
}

void TextArray::insertAt(std::size_t i, std::string_view line) {
    CheckSize(bytes().size() + line.size());
    Storage& own = owned();
    own.starts.insert(i, own.starts[i]);  // an empty line i
    ++count_;
    replaceAt(i, line);
}

void TextArray::replaceAt(std::size_t i, std::string_view line) {
    // Offsets move before the bytes, so that a failed replace can undo them; "abc" replaced by
    // "hello" moves every later start by +2.
    std::size_t from = start(i), oldLength = start(i + 1) - from;
    CheckSize(bytes().size() - oldLength + line.size());
    Storage& own = owned();
    const auto delta = static_cast<std::int64_t>(line.size()) - static_cast<std::int64_t>(oldLength);
    if (delta != 0) own.starts.shiftFrom(i + 1, delta);
    try {
        own.bytes.replace(from, oldLength, line);
    } catch (...) {
        if (delta != 0) own.starts.shiftFrom(i + 1, -delta);  // as it was: no memory needed
        throw;
    }
}

void TextArray::truncate(std::size_t n) {
    if (n >= size()) return;
    count_ = n;
    // Shared storage keeps the lines behind, since other arrays may still show them.
    if (storage_.use_count() == 1) owned();  // drops the lines behind
}

void TextArray::clear() { *this = TextArray(); }

void TextArray::reserve(std::size_t lines, std::size_t bytes) {
    Storage& own = owned();
    // Grow by at least half, so that many reservations in a row stay linear.
    if (own.starts.capacity() < lines + 1) own.starts.reserve(std::max(lines + 1, own.starts.capacity() * 3 / 2));
    if (own.bytes.capacity() < bytes) own.bytes.reserve(std::max(bytes, own.bytes.capacity() * 3 / 2));
}

void TextArray::CheckSize(std::size_t bytes) {
    if (bytes > kMaxBytes) throw std::bad_alloc();
}

std::vector<std::string> TextArray::toVector() const { return {begin(), end()}; }

bool operator==(const TextArray& a, const TextArray& b) {
    // Equal bytes do not mean equal lines: ["ab", "c"] and ["a", "bc"] share "abc" but differ at
    // start 1. Starts 0 and size() follow from the checks already made.
    if (a.size() != b.size() || a.bytes() != b.bytes()) return false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a.start(i) != b.start(i)) return false;
    }
    return true;
}

}  // namespace wy
