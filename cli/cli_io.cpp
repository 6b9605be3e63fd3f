#include "cli/cli_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "text/files.h"
#include "text/gbk_text.h"
#include "text/gbk_unicode.h"
#include "text/run_together.h"

namespace wy::cli {

namespace {

#if !defined(_WIN32)
// Maps the pages of a mapped file into the process before they are read,
// both halves at once: the scan's two threads then take no page faults,
// which they would take on the same page tables at once, one waiting for the
// other. Nothing is lost where the system cannot (a kernel before 5.14).
void MapPages(void* at, std::size_t size) {
#if defined(MADV_POPULATE_READ)
    constexpr int kPopulateRead = MADV_POPULATE_READ;
#else
    constexpr int kPopulateRead = 22;
#endif
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t half = size / 2 / page * page;
    auto* bytes = static_cast<char*>(at);
    RunTogether(
        size >= (1 << 20), [&] { madvise(bytes + half, size - half, kPopulateRead); },
        [&] { madvise(bytes, half, kPopulateRead); });
}
#endif

std::string CodePoint(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    return hex;
}

}  // namespace

TextReader::TextReader(const std::string& path, std::size_t chunkSize, bool mapFile) : chunkSize_(chunkSize) {
    if (path == "-") {
        file_ = stdin;
        name_ = "standard input";
        return;
    }
    name_ = path;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw CliError("cannot read " + path + ": Is a directory");
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw CliError("cannot open " + path + ": " + std::strerror(errno));
    ownsFile_ = true;
#if !defined(_WIN32)
    struct stat info;
    if (mapFile && fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        void* at = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fileno(file_), 0);
        if (at != MAP_FAILED) {
            mapped_ = static_cast<const char*>(at);
            mappedSize_ = static_cast<std::size_t>(info.st_size);
            MapPages(at, mappedSize_);
        }
    }
#else
    (void)mapFile;
#endif
}

TextReader::~TextReader() {
#if !defined(_WIN32)
    if (mapped_) munmap(const_cast<char*>(mapped_), mappedSize_);
#endif
    if (ownsFile_) std::fclose(file_);
}

std::optional<std::string_view> TextReader::next() {
    if (returned_ > 0) {
        if (mapped_) {
            start_ += returned_;
        } else {
            std::memmove(buffer_.get(), buffer_.get() + returned_, size_ - returned_);
        }
        size_ -= returned_;
        returned_ = 0;
    }
    while (!ended_) {
        const std::size_t had = size_;
        if (mapped_) {
            size_ = std::min(had + chunkSize_, mappedSize_ - start_);
            ended_ = start_ + size_ == mappedSize_;
        } else {
            if (capacity_ < had + chunkSize_) {
                // Grown without clearing: only the bytes read are ever looked at.
                capacity_ = std::max(capacity_ * 2, had + chunkSize_);
                auto grown = std::make_unique_for_overwrite<char[]>(capacity_);
                std::copy_n(buffer_.get(), had, grown.get());
                buffer_ = std::move(grown);
            }
            std::size_t got = std::fread(buffer_.get() + had, 1, chunkSize_, file_);
            size_ = had + got;
            if (got < chunkSize_) {
                if (std::ferror(file_)) throw CliError("cannot read " + name_ + ": " + std::strerror(errno));
                ended_ = true;
            }
        }
        std::string_view text(data(), size_);
        // The text starts where a line starts, a character boundary, so
        // boundaries are found by looking back, and only the bytes just read
        // need looking at: a long line is not scanned again with every read.
        std::size_t checkFrom = CharBoundaryBefore(text, had);
        // A mapped file's pieces are given as they stand.
        std::size_t textLength = mapped_ ? size_ : checkFrom + TextUpToStop(text.substr(checkFrom)).size();
        if (textLength < size_) {
            size_ = textLength;
            ended_ = true;
        }
        if (ended_) break;
        // The end of the last CR LF at a boundary; one that started before
        // the bytes just read was looked for already.
        for (std::size_t at = size_; at > 0 && at + 1 >= had;) {
            at = text.rfind("\r\n", at - 1);
            if (at == std::string_view::npos || at + 1 < had) break;
            if (CharBoundaryBefore(text, at) == at) {
                returned_ = at + 2;
                return text.substr(0, returned_);
            }
        }
    }
    if (size_ == 0) return std::nullopt;
    returned_ = size_;
    return std::string_view(data(), size_);
}

std::string ArgumentText(std::string_view argument, bool gbk, std::string_view what) {
    if (gbk) return std::string(argument);
    Utf8ToGbkResult r = Utf8ToGbk(argument);
    if (r.ok) return r.text;
    if (r.unmappableUtf8.empty()) {
        throw CliError(Concat(what, " is not valid UTF-8 (use --gbk to pass GBK bytes)"));
    }
    throw CliError(Concat(what, " holds \"", r.unmappableUtf8, "\" (", CodePoint(r.unmappable),
                          "), which GBK cannot hold"));
}

LineWriter::~LineWriter() {
    // Errors are reported by finish(); here only what is left is flushed.
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
}

void LineWriter::line(std::string_view gbkText) { line(gbkText, {}); }

void LineWriter::line(std::string_view a, std::string_view b) {
    if (gbk_) {
        buffer_.append(a).append(b);
    } else {
        AppendGbkAsUtf8(buffer_, a);
        AppendGbkAsUtf8(buffer_, b);
    }
    buffer_.push_back('\n');
    drain(false);
}

void LineWriter::bytes(std::string_view raw) {
    drain(true);
    if (std::fwrite(raw.data(), 1, raw.size(), stdout) != raw.size()) {
        throw CliError(std::string("cannot write standard output: ") + std::strerror(errno));
    }
}

void LineWriter::drain(bool all) {
    if (buffer_.size() < (1u << 20) && !all) return;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) {
        buffer_.clear();
        throw CliError(std::string("cannot write standard output: ") + std::strerror(errno));
    }
    buffer_.clear();
}

void LineWriter::finish() {
    drain(true);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        throw CliError(std::string("cannot write standard output: ") + std::strerror(errno));
    }
}

}  // namespace wy::cli
