// Environment variables for tests, by the names the POSIX build reads. The
// Windows build sets its own names for the same settings: TMPDIR is TMP and
// TEMP, XDG_DATA_HOME is APPDATA (both hold the folder that gets "wenyuan").
#pragma once

#include <filesystem>

void SetEnv(const char* name, const std::filesystem::path& value);
void UnsetEnv(const char* name);
