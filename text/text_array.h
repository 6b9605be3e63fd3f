// TextArray: an ordered list of GBK texts stored in one buffer.
//
// Banks can hold millions of lines; keeping them in one contiguous buffer with
// an offset table costs a fraction of the memory of one heap string per line
// and lets scans run over memory that is laid out in order.
//
// Copies share the buffer until one of them changes (copy on write), and
// slice() gives a run of lines that shares it too, so the list a window shows
// and the bank it was loaded into hold the same bytes once. Offsets are 32-bit:
// one array holds at most kMaxBytes bytes, and a change that would go beyond
// throws std::bad_alloc (too large to hold) and leaves the array as it was.
// They are stored in about half that (see LineOffsets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

// The offsets where the lines of a TextArray start, a list of non-decreasing
// 32-bit numbers held in about two bytes each: the first of every block of
// 64 in 32 bits, the others in 16 bits as their distance from it. Where a
// block spans 64 KiB or more (lines that long), every number is held in 32
// bits instead.
class LineOffsets {
public:
    using Offset = std::uint32_t;

    LineOffsets() { push_back(0); }

    std::size_t size() const { return wide_ ? all_.size() : near_.size(); }
    Offset operator[](std::size_t i) const { return wide_ ? all_[i] : firsts_[i / kBlock] + near_[i]; }
    Offset back() const { return (*this)[size() - 1]; }
    std::size_t capacity() const { return wide_ ? all_.capacity() : near_.capacity(); }

    void push_back(Offset value) {
        // Most often: a number within 64 KiB of its block's first.
        if (!wide_ && near_.size() % kBlock != 0 && value - firsts_.back() <= UINT16_MAX) {
            near_.push_back(static_cast<std::uint16_t>(value - firsts_.back()));
        } else {
            pushOther(value);
        }
    }
    // Keeps the first n numbers.
    void truncate(std::size_t n);
    void reserve(std::size_t n);
    void insert(std::size_t i, Offset value);
    void erase(std::size_t i);
    // Adds delta to every number from the i-th on; they stay in order. It
    // needs memory only when a distance grows beyond 16 bits.
    void shiftFrom(std::size_t i, std::int64_t delta);

private:
    static constexpr std::size_t kBlock = 64;
    // push_back of a number that starts a block, or that is held in 32 bits.
    void pushOther(Offset value);
    // Holds every number in 32 bits from now on.
    void widen();
    // Makes the list again: numbers [0, i), *value unless null, numbers
    // [rest, size()); left as it was when memory runs out.
    void rebuild(std::size_t i, const Offset* value, std::size_t rest);

    bool wide_ = false;
    std::vector<Offset> firsts_;        // the first number of every block
    std::vector<std::uint16_t> near_;   // each number less its block's first
    std::vector<Offset> all_;           // every number, when wide_
};

class TextArray {
public:
    static constexpr std::size_t kMaxBytes = UINT32_MAX;

    TextArray();
    TextArray(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return count_; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const {
        const LineOffsets& starts = storage_->starts;
        const Offset from = starts[first_ + i];
        return {storage_->bytes.data() + from, starts[first_ + i + 1] - from};
    }
    // Offset of line i within bytes(); start(size()) is the total length.
    std::size_t start(std::size_t i) const { return storage_->starts[first_ + i] - base_; }
    // Every line joined without separators.
    std::string_view bytes() const { return std::string_view(storage_->bytes).substr(base_, start(count_)); }
    // Lines [first, first + n), sharing this array's buffer.
    TextArray slice(std::size_t first, std::size_t n) const;

    void add(std::string_view line);
    // Adds one line made of two parts, without building it first.
    void add(std::string_view prefix, std::string_view rest);
    // Adds one line that `write` appends to the buffer it is given, so a line
    // can be built in place without a temporary string.
    template <typename Write>
    void addWritten(Write&& write) {
        Storage& own = owned();
        write(own.bytes);
        try {
            if (own.bytes.size() > kMaxBytes) throw std::bad_alloc();
            own.starts.push_back(static_cast<Offset>(own.bytes.size()));
        } catch (...) {
            own.bytes.resize(own.starts.back());  // the line is not added
            throw;
        }
        ++count_;
    }
    void addAll(const TextArray& other);
    void removeAt(std::size_t i);
    // Puts a line before line i (i == size() adds it at the end).
    void insertAt(std::size_t i, std::string_view line);
    void replaceAt(std::size_t i, std::string_view line);
    void clear();
    // Keeps the first n lines.
    void truncate(std::size_t n);
    // Room for this many lines and bytes in all.
    void reserve(std::size_t lines, std::size_t bytes);

    std::vector<std::string> toVector() const;

    friend bool operator==(const TextArray& a, const TextArray& b);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator() = default;
        const_iterator(const TextArray* a, std::size_t i) : a_(a), i_(i) {}
        std::string_view operator*() const { return (*a_)[i_]; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++i_; return t; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    private:
        const TextArray* a_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    using Offset = LineOffsets::Offset;
    struct Storage {
        std::string bytes;
        LineOffsets starts;
    };
    // Throws when the array would grow to more than kMaxBytes bytes.
    static void CheckSize(std::size_t bytes);
    // The buffer, made this array's own first when it is shared or holds
    // more than this array's lines.
    Storage& owned() {
        if (storage_.use_count() == 1 && first_ == 0 && count_ + 1 == storage_->starts.size()) return *storage_;
        return makeOwn();
    }
    Storage& makeOwn();

    std::shared_ptr<Storage> storage_;
    // This array is lines [first_, first_ + count_) of *storage_, starting at byte base_.
    std::size_t first_ = 0, count_ = 0, base_ = 0;
};

}  // namespace wy
