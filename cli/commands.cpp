#include "cli/commands.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "bank/dedup.h"
#include "bank/question_line.h"
#include "cli/cli_io.h"
#include "bank/program_files.h"
#include "search/answer.h"
#include "search/batch.h"
#include "search/pinyin.h"
#include "search/search_list.h"
#include "text/files.h"
#include "text/gbk_text.h"
#include "text/gbk_unicode.h"
#include "text/run_together.h"

namespace wy::cli {

namespace {

// "  (无结果)": the report line of a question without hits (GBK).
constexpr std::string_view kNoHits = "  (\xCE\xDE\xBD\xE1\xB9\xFB)";

// Every line of a file split at CR LF, read a piece at a time.
TextArray ReadLines(const std::string& path) {
    TextArray lines;
    TextReader reader(path);
    // Room for the whole file at once: growing by doubling would hold the
    // lines twice while they move.
    std::error_code error;
    if (auto size = std::filesystem::file_size(path, error); !error) lines.reserve(0, size);
    while (auto piece = reader.next()) {
        for (std::string_view line : Split(*piece, "\r\n")) lines.add(line);
    }
    return lines;
}

// Every --bank file, opened for reading a piece of whole lines at a time,
// so a large bank is never held as text and lines at once (unless mapped:
// see TextReader). Throws for the first that cannot be opened, before
// anything is read or written.
std::vector<std::unique_ptr<TextReader>> OpenBanks(const Options& options, bool mapFiles = false) {
    std::vector<std::unique_ptr<TextReader>> readers;
    for (const auto& path : options.banks) readers.push_back(std::make_unique<TextReader>(path, 1 << 20, mapFiles));
    return readers;
}

// The main bank: the built-in one, or every --bank file's lines appended in
// order, each through ImportBankLine and NormalizeQuestion as a load does.
SearchList LoadBank(const Options& options) {
    SearchList bank;
    if (options.banks.empty()) {
        bank.assign(BuiltInBankLines());
        return bank;
    }
    for (auto& reader : OpenBanks(options)) {
        while (auto piece = reader->next()) bank.addBankText(*piece);
    }
    return bank;
}

// The custom bank: the built-in one or the --custom file's lines as read.
SearchList LoadCustomBank(const Options& options) {
    SearchList custom;
    custom.assign(options.custom ? ReadLines(*options.custom) : BuiltInCustomBankLines());
    return custom;
}

std::string InputOperand(const Options& options) {
    return options.operands.empty() ? std::string("-") : options.operands[0];
}

}  // namespace

int Search(const Options& options) {
    std::string text = NormalizeQuestion(ArgumentText(options.operands[0], options.gbk, "TEXT"));
    // The tables a scan of the banks needs are made while the custom bank
    // loads and the banks are opened.
    const bool scanned = !options.banks.empty();
    SearchList custom;
    std::vector<std::unique_ptr<TextReader>> readers;
    RunTogether(scanned, [&] { if (scanned) PrepareScan(text); }, [&] {
        custom = LoadCustomBank(options);
        // The banks are only scanned, so they are mapped rather than copied.
        readers = OpenBanks(options, true);
    });
    LineWriter out(options.gbk);
    bool listed = false;
    auto list = [&](const SearchList& custom, const SearchList& bank) {
        TextArray hits = HitList(custom, bank, text);
        for (std::string_view hit : hits) {
            if (options.answers) {
                out.line(ExtractBetween(hit, kOpenMarker, kCloseMarker));
            } else {
                out.line(hit);
            }
        }
        listed = listed || !hits.empty();
    };
    if (!scanned) {
        list(custom, LoadBank(options));
    } else {
        // The hits of the bank's pieces, one after the other, are the hits
        // of the whole bank, so only one piece is held at a time, and it is
        // scanned without being loaded; the custom hits come first.
        list(custom, SearchList());
        // The hits are written as GBK lines, and turned into UTF-8 part of a
        // piece at a time, which is faster than line by line.
        const HitWriter write = [&](std::string& hits, std::string_view hit) {
            if (options.answers) {
                hits.append(ExtractBetween(hit, kOpenMarker, kCloseMarker));
            } else {
                hits.append(hit);
            }
            hits.push_back('\n');
        };
        HitFinisher finish;
        if (!options.gbk) finish = [](std::string& hits, std::string_view lines) { AppendGbkAsUtf8(hits, lines); };
        const ItemsTaker take = [&](std::string_view hits) {
            listed = listed || !hits.empty();
            out.bytes(hits);
        };
        // A mapped bank's pieces are not cut at a stop byte: the scan stops
        // at the first, and the bank's text ends there.
        for (auto& reader : readers) ScanBankPieces([&] { return reader->next(); }, text, write, finish, take);
    }
    out.finish();
    return listed ? 0 : 1;
}

int Check(const Options& options) {
    TextArray list = ReadLines(options.operands[0]);
    SearchList custom = LoadCustomBank(options);
    SearchList bank = LoadBank(options);
    LineWriter out(options.gbk);
    bool anyHit = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string question = NormalizeQuestion(list[i]);
        out.line(BatchPositionText(static_cast<int>(i + 1), list.size()) + "\t", question);
        TextArray hits = HitList(custom, bank, question);
        if (hits.empty()) out.line(kNoHits);
        for (std::string_view hit : hits) out.line("  ", hit);
        anyHit = anyHit || !hits.empty();
    }
    out.finish();
    return anyHit ? 0 : 1;
}

int Convert(const Options& options) {
    TextReader reader(InputOperand(options));
    LineWriter out(true);
    while (auto piece = reader.next()) out.bytes(BankText(ImportBankText(*piece)));
    out.finish();
    return 0;
}

int Dedup(const Options& options) {
    std::optional<std::string> result = DedupLines(ReadLines(InputOperand(options)));
    if (!result) {
        throw CliError("cannot remove duplicates: the temporary table files in " + GbkToUtf8(TempDirectory()) +
                       " could not be written or read back");
    }
    LineWriter out(true);
    out.bytes(*result);
    out.finish();
    return 0;
}

int Pinyin(const Options& options) {
    LineWriter out(options.gbk);
    out.line(PinyinInitials(ArgumentText(options.operands[0], options.gbk, "TEXT")));
    out.finish();
    return 0;
}

int Normalize(const Options& options) {
    LineWriter out(options.gbk);
    out.line(NormalizeQuestion(ArgumentText(options.operands[0], options.gbk, "TEXT")));
    out.finish();
    return 0;
}

}  // namespace wy::cli
