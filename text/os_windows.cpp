// Windows side of the OS seam. Paths are GBK (code page 936) texts; they are
// widened through the program's own code page 936 table, whatever the
// system's code page, so that the wide file API gets the right names.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <psapi.h>
#include <shellapi.h>
#include <share.h>

#include <vector>

#include "text/gbk_unicode.h"
#include "text/os.h"

namespace wy::os {

const char kDirSeparator[] = "\\";

namespace {

std::wstring Widen(std::string_view gbk) {
    std::u16string wide = GbkToUtf16(gbk);
    return {wide.begin(), wide.end()};
}

std::string Narrow(const std::wstring& wide) {
    return Utf16ToGbkLossy({reinterpret_cast<const char16_t*>(wide.data()), wide.size()});
}

// Profile values pass through the system code page both ways (the profile
// functions store files in it), so their GBK bytes reach the file and come
// back unchanged.
std::wstring FromAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::string ToAnsi(std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::filesystem::path NativePath(std::string_view gbkPath) { return std::filesystem::path(Widen(gbkPath)); }

std::string FromNativePath(const std::filesystem::path& path) { return Narrow(path.wstring()); }

std::string ProgramDirectory() {
    std::vector<wchar_t> buffer(32768);
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring exe(buffer.data(), n);
    std::wstring dir = exe.substr(0, exe.find_last_of(L"\\/"));
    return Narrow(dir);
}

std::string UserDataDirectory() {
    wchar_t buffer[32768];
    DWORD n = GetEnvironmentVariableW(L"APPDATA", buffer, 32768);
    if (n == 0 || n >= 32768) return {};
    return Narrow(std::wstring(buffer, n) + L"\\wenyuan");
}

// Windows has no permission bits to look at: try to create a file there.
bool DirectoryWritable(std::string_view gbkPath) {
    std::wstring dir = Widen(gbkPath);
    DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    std::wstring probe = dir + L"\\.wenyuan-" + std::to_wstring(GetCurrentProcessId()) + L".probe";
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

bool CreateDirectories(std::string_view gbkPath) {
    std::error_code ec;
    auto native = NativePath(gbkPath);
    std::filesystem::create_directories(native, ec);
    return std::filesystem::is_directory(native, ec);
}

std::string TempDirectory() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH) return {};
    std::string path = Narrow(std::wstring(buffer, n));
    if (path.back() != '\\') path += '\\';
    return path;
}

std::FILE* OpenExistingForUpdate(std::string_view gbkPath) {
    std::wstring wide = Widen(gbkPath);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    // A read-only file is refused whoever asks (under wine, root could
    // otherwise write to it).
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        return nullptr;
    }
    std::FILE* f = _wfsopen(wide.c_str(), L"r+b", _SH_DENYNO);
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

std::FILE* CreateExclusive(std::string_view gbkPath) {
    // The C runtime mingw links against has no "x" open mode: use O_EXCL.
    int fd = -1;
    if (_wsopen_s(&fd, Widen(gbkPath).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYWR,
                  _S_IREAD | _S_IWRITE) != 0) {
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
}

bool SyncToDisk(std::FILE* file) {
    return std::fflush(file) == 0 &&
           FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

// The file name goes to the wide profile functions, so a Chinese name works
// on any system.
std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key) {
    std::vector<wchar_t> buffer(10240);
    DWORD n = GetPrivateProfileStringW(FromAnsi(section).c_str(), FromAnsi(key).c_str(), L"", buffer.data(),
                                       static_cast<DWORD>(buffer.size()), Widen(file).c_str());
    return ToAnsi({buffer.data(), n});
}

bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) {
    return WritePrivateProfileStringW(FromAnsi(section).c_str(), FromAnsi(key).c_str(), FromAnsi(value).c_str(),
                                      Widen(file).c_str()) != 0;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}

void UseBinaryStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

void TrimWorkingSet() { SetProcessWorkingSetSize(GetCurrentProcess(), 50000, 100000); }

void ReturnFreedMemoryAtOnce(bool) {}  // the heap gives large blocks back by itself

bool RunningAsAdministrator() { return false; }  // the browser sandbox works for administrators

}  // namespace wy::os
