#include "bank/program_files.h"

#include "bank/question_line.h"
#include "data/embedded_data.h"
#include "text/files.h"
#include "text/gbk_text.h"

namespace wy {

namespace {
constexpr std::string_view kNewEntryPrefix = "\xD0\xC2\xC2\xBC\xC8\xEB\xCC\xE2\xC4\xBF";  // 新录入题目
}  // namespace

TextArray BuiltInBankLines() { return ImportBankText(TextUpToStop(BuiltInBank())); }

TextArray BuiltInCustomBankLines() { return Split(TextUpToStop(BuiltInCustomBank()), "\r\n"); }

std::string ConfiguredCustomBank(std::string_view configPath) {
    if (!FileExists(configPath)) return {};
    std::string path = ReadConfig(configPath, kConfigSection, kCustomBankKey);
    return FileExists(path) ? path : std::string();
}

int CreateNewEntryFile(std::string_view runDir) {
    SeedRandom();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = Concat(runDir, kNewEntryPrefix, NumberToText(RandomNumber(10000, 99999)), ".txt");
        if (FileExists(name)) continue;
        if (!WriteWholeFile(name, "")) return 0;
        return OpenFile(name);
    }
    return 0;
}

}  // namespace wy
