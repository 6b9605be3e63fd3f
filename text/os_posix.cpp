// POSIX side of the OS seam.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "text/gbk_unicode.h"
#include "text/os.h"
#include "text/profile_file.h"

namespace wy::os {

const char kDirSeparator[] = "/";

std::filesystem::path NativePath(std::string_view gbkPath) {
    // The GBK text is turned into UTF-8, the bytes Linux file names are taken in; FromNativePath
    // goes back, with characters GBK cannot hold becoming '?'.
    return std::filesystem::path(GbkToUtf8(gbkPath));
}

std::string FromNativePath(const std::filesystem::path& path) { return Utf8ToGbkLossy(path.string()); }

std::string ProgramDirectory() {
    std::error_code ec;
    // /proc/self/exe links to the running executable; where it cannot be read, the current
    // directory stands in, and if that fails too, the empty path gives the result.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return FromNativePath(std::filesystem::current_path(ec));
    return FromNativePath(exe.parent_path());
}

std::string UserDataDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return Utf8ToGbkLossy(std::string(data) + "/wenyuan");
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return Utf8ToGbkLossy(std::string(home) + "/.local/share/wenyuan");
}

bool DirectoryWritable(std::string_view gbkPath) {
    auto native = NativePath(gbkPath);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // The bits are checked first because access() grants root write access whatever they say; X is
    // asked for too, since creating an entry needs search rights on the directory.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::access(native.c_str(), W_OK | X_OK) == 0;
}

bool CreateDirectories(std::string_view gbkPath) {
    std::error_code ec;
    auto native = NativePath(gbkPath);
    std::filesystem::create_directories(native, ec);
    return std::filesystem::is_directory(native, ec);
}

std::string TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = (dir && *dir) ? Utf8ToGbkLossy(dir) : "/tmp";
    if (path.back() != '/') path += '/';
    return path;
}

std::FILE* OpenExistingForUpdate(std::string_view gbkPath) {
    auto native = NativePath(gbkPath);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // The same bit check as in DirectoryWritable, so that root cannot open a file that has no
    // write bit set.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return nullptr;
    std::FILE* f = std::fopen(native.c_str(), "r+b");
    // Unbuffered, each write goes straight to the descriptor, where other handles on the file see
    // it at once.
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

std::FILE* CreateExclusive(std::string_view gbkPath) {
    // O_EXCL makes the call fail when the name already exists; O_CLOEXEC keeps the descriptor out
    // of programs started by exec; the umask still trims 0644.
    int fd = ::open(NativePath(gbkPath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

// fflush moves the stdio buffer into the kernel and fsync moves the kernel's data to the device;
// fsync is skipped when fflush fails.
bool SyncToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key) {
    return ProfileFile::Load(file).value(section, key);
}

bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value) {
    ProfileFile profile = ProfileFile::Load(file);
    profile.setValue(section, key, value);
    return profile.save(file);
}

void TrimWorkingSet() { ::malloc_trim(0); }

// 128 KiB is glibc's default for both: blocks of that size and more are mapped on their own and
// unmapped when freed. Setting either one by hand also stops glibc from moving the mmap threshold
// by itself.
void ReturnFreedMemoryAtOnce(bool on) {
    // Off: the most the C library keeps by its own choice (buffers below 32
    // MiB from its heaps, up to 64 MiB freed at their tops kept).
    ::mallopt(M_MMAP_THRESHOLD, on ? 128 * 1024 : 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, on ? 128 * 1024 : 64 << 20);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void UseBinaryStandardStreams() {}

bool RunningAsAdministrator() { return ::geteuid() == 0; }

}  // namespace wy::os
