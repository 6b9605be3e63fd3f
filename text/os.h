// The seam to the operating system. Everything that differs between POSIX and
// Windows lives behind these functions; os_posix.cpp and os_windows.cpp hold
// the two implementations and CMake picks one.
//
// Paths inside the program are GBK texts in the platform's own form: joined
// with kDirSeparator ('/' on POSIX, '\' on Windows). NativePath turns such a
// text into the OS's encoding at the system call (UTF-8 on Linux, UTF-16 on
// Windows), so files with Chinese names read right in a file manager.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wy::os {

extern const char kDirSeparator[];

std::filesystem::path NativePath(std::string_view gbkPath);
std::string FromNativePath(const std::filesystem::path& path);

// Directory of the running executable, without a trailing separator.
std::string ProgramDirectory();
// The user's own folder for the program's files, without a trailing
// separator: $XDG_DATA_HOME/wenyuan (~/.local/share/wenyuan by default) on
// POSIX, %APPDATA%\wenyuan on Windows; "" if unknown. It may not exist yet.
std::string UserDataDirectory();
// Whether the program may create files in the directory. One without any
// write permission counts as read-only, for an administrator too, as a
// read-only file does.
bool DirectoryWritable(std::string_view gbkPath);
// Creates the directory and its missing parents; true when it exists after.
bool CreateDirectories(std::string_view gbkPath);
// The temporary-files directory, with a trailing separator ("" if unknown).
std::string TempDirectory();

// Opens an existing regular file for reading and writing, shared with other
// handles and programs, unbuffered. A file without any write permission counts
// as read-only and is refused even for an administrator.
std::FILE* OpenExistingForUpdate(std::string_view gbkPath);
// Creates a new file that must not exist yet, for writing.
std::FILE* CreateExclusive(std::string_view gbkPath);
// Pushes written data to the storage device.
bool SyncToDisk(std::FILE* file);

// Profile (ini) file access with the Windows profile-function contract.
std::string ReadProfileValue(std::string_view file, std::string_view section, std::string_view key);
bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value);

// The program's arguments as UTF-8 texts (Windows would give them in the
// system's code page).
std::vector<std::string> Utf8Arguments(int argc, char** argv);
// Standard input, output and error carry bytes as they are, with no
// line-end translation.
void UseBinaryStandardStreams();

// Gives memory the process no longer uses back to the OS.
void TrimWorkingSet();
// While on, memory freed by any thread goes back to the OS at once; off, up
// to tens of MiB of it is kept for reuse. On while a large bank loads, so
// that its scratch memory does not stay with the process; off after it, so
// that searches reuse theirs.
void ReturnFreedMemoryAtOnce(bool on);

// True when the process runs with administrator (root) rights.
bool RunningAsAdministrator();

}  // namespace wy::os
