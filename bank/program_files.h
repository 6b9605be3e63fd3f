// The program's own files beside it and its built-in banks: their names and
// the rules by which they are read and started. Both front ends (the window
// and wenyuan-cli) load the built-in banks through here.
#pragma once

#include <string>
#include <string_view>

#include "text/text_array.h"

namespace wy {

// 搜索器配置.ini, its section 搜索器配置 and the key 自定题库配置 (GBK).
inline constexpr std::string_view kConfigFileName = "\xCB\xD1\xCB\xF7\xC6\xF7\xC5\xE4\xD6\xC3.ini";
inline constexpr std::string_view kConfigSection = "\xCB\xD1\xCB\xF7\xC6\xF7\xC5\xE4\xD6\xC3";
inline constexpr std::string_view kCustomBankKey = "\xD7\xD4\xB6\xA8\xCC\xE2\xBF\xE2\xC5\xE4\xD6\xC3";

// The built-in banks as a load gives them: the text as a file holding those
// bytes reads (up to a stop byte), the main bank through ImportBankText, the
// custom bank cut into its lines as read.
TextArray BuiltInBankLines();
TextArray BuiltInCustomBankLines();

// The custom bank file the configuration names, or "" when there is none to
// load at start-up: no configuration file, no value, or no such file.
std::string ConfiguredCustomBank(std::string_view configPath);

// Starts this run's new-entries file in runDir (which ends in a separator):
// 新录入题目 + five random digits + ".txt", a name no earlier run has used, so
// a new run never truncates another run's entries. Creates it empty, opens
// it and returns its handle; 0 when no file could be made.
int CreateNewEntryFile(std::string_view runDir);

}  // namespace wy
