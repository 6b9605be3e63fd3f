/*
 * Maps each POSIX variable name to the Windows names holding that setting, and sets or clears
 * every one through _wputenv_s.
 */
#include "support/env.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> WindowsNames(const char* name) {
    std::string posix = name;
    if (posix == "TMPDIR") return {L"TMP", L"TEMP"};
    if (posix == "XDG_DATA_HOME") return {L"APPDATA"};
    // Any other name is widened byte by byte, which keeps ASCII names intact.
    return {std::wstring(posix.begin(), posix.end())};
}

}  // namespace

void SetEnv(const char* name, const std::filesystem::path& value) {
    for (const std::wstring& n : WindowsNames(name)) _wputenv_s(n.c_str(), value.c_str());
}

void UnsetEnv(const char* name) {
    // Under _wputenv_s an empty value removes the variable.
    for (const std::wstring& n : WindowsNames(name)) _wputenv_s(n.c_str(), L"");
}
