#include "text/text_array.h"

#include <algorithm>

namespace wy {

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

TextArray::Storage& TextArray::makeOwn() {
    if (storage_.use_count() == 1 && first_ == 0) {
        if (count_ + 1 < storage_->starts.size()) {  // lines behind this array's end are dropped
            storage_->bytes.resize(storage_->starts[count_]);
            storage_->starts.resize(count_ + 1);
        }
        return *storage_;
    }
    auto own = std::make_shared<Storage>();
    std::string_view lines = bytes();
    own->bytes.assign(lines.data(), lines.size());
    own->starts.resize(count_ + 1);
    for (std::size_t i = 0; i <= count_; ++i) own->starts[i] = storage_->starts[first_ + i] - base_;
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
    TextArray keep = other;  // other may be this array
    CheckSize(bytes().size() + keep.bytes().size());
    Storage& own = owned();
    std::size_t base = own.bytes.size();
    own.bytes.append(keep.bytes());
    // Grow by at least half, so that many additions in a row stay linear.
    std::size_t needed = own.starts.size() + keep.size();
    if (own.starts.capacity() < needed) own.starts.reserve(std::max(needed, own.starts.capacity() * 3 / 2));
    for (std::size_t i = 1; i <= keep.size(); ++i) own.starts.push_back(static_cast<Offset>(base + keep.start(i)));
    count_ += keep.size();
}

void TextArray::removeAt(std::size_t i) {
    replaceAt(i, {});  // line i becomes empty, so its two offsets are equal
    storage_->starts.erase(storage_->starts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    --count_;
}

void TextArray::insertAt(std::size_t i, std::string_view line) {
    CheckSize(bytes().size() + line.size());
    Storage& own = owned();
    Offset at = own.starts[i];
    own.starts.insert(own.starts.begin() + static_cast<std::ptrdiff_t>(i), at);  // an empty line i
    ++count_;
    replaceAt(i, line);
}

void TextArray::replaceAt(std::size_t i, std::string_view line) {
    std::size_t from = start(i), oldLength = start(i + 1) - from;
    CheckSize(bytes().size() - oldLength + line.size());
    Storage& own = owned();
    own.bytes.replace(from, oldLength, line);
    if (line.size() == oldLength) return;
    for (std::size_t k = i + 1; k < own.starts.size(); ++k) {
        own.starts[k] = static_cast<Offset>(own.starts[k] - oldLength + line.size());
    }
}

void TextArray::truncate(std::size_t n) {
    if (n >= size()) return;
    count_ = n;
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
    if (a.size() != b.size() || a.bytes() != b.bytes()) return false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a.start(i) != b.start(i)) return false;
    }
    return true;
}

}  // namespace wy
