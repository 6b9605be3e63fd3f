// Input and output of wenyuan-cli: reading files and standard input, turning
// arguments into GBK texts, and writing GBK texts to the terminal.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wy::cli {

// A failure that ends the command: one line on stderr, exit status 2.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a GBK text file a piece at a time, so that a large bank never has to
// be held whole: each piece is a run of whole lines, each followed by CR LF,
// except that the last piece may end without one. The pieces, split at CR LF
// one by one, give exactly the lines that splitting the whole text gives. As
// when the program reads a file, the text ends before the first 0x00 or 0x1A
// byte that starts a character.
class TextReader {
public:
    // path is as given on the command line (the OS's own encoding); "-" is
    // standard input. Throws CliError naming the file and the reason. With
    // mapFile, a regular file is mapped whole where the system supports it
    // instead of read, which saves copying it, but its pages then count in
    // the process's resident memory; and its pieces are given as they stand,
    // not cut at a stop byte: the caller stops at the first one itself, as
    // ScanBankText does, which saves reading the file one more time.
    explicit TextReader(const std::string& path, std::size_t chunkSize = 1 << 20, bool mapFile = false);
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    ~TextReader();
    // The next piece, valid until the next call, or nullopt at the end.
    // Throws CliError on a read error.
    std::optional<std::string_view> next();

private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    bool ended_ = false;
    std::size_t chunkSize_;
    std::string name_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    // A regular file is mapped whole instead of read into buffer_; the text
    // read so far and not yet returned starts at byte start_ of it.
    const char* mapped_ = nullptr;
    std::size_t mappedSize_ = 0, start_ = 0;
    std::size_t size_ = 0;
    std::size_t returned_ = 0;  // the front bytes of the text that the last piece was

    const char* data() const { return mapped_ ? mapped_ + start_ : buffer_.get(); }
};

// An argument as a GBK text: raw bytes with --gbk, otherwise converted from
// UTF-8; a character GBK cannot hold is an error naming it.
std::string ArgumentText(std::string_view argument, bool gbk, std::string_view what);

// Writes lines to standard output, each followed by "\n": GBK bytes as they
// are with --gbk, otherwise converted to UTF-8. Output is gathered into large
// writes.
class LineWriter {
public:
    explicit LineWriter(bool gbk) : gbk_(gbk) {}
    ~LineWriter();
    void line(std::string_view gbkText);
    void line(std::string_view a, std::string_view b);
    // Raw bytes, unconverted (bank files).
    void bytes(std::string_view raw);
    // Writes what is gathered; throws CliError when standard output fails.
    void finish();

private:
    void drain(bool all);
    bool gbk_;
    std::string buffer_;
};

}  // namespace wy::cli
