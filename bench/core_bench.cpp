// In-process timings over a large bank file: loading it as the main bank,
// searching it (a Chinese text and a pinyin text), scanning it for a pinyin
// text as wenyuan-cli does (with each walk the processor has), the decision of adding a
// question, duplicate removal, and the best-match search of a captured text
// on that bank and on the built-in banks alone.
//
//   core_bench --bank FILE [--search TEXT]... [benchmark flags]
//
// Each TEXT (UTF-8; default 明月 and XYJS) is searched as typed into the
// search box. The custom bank is the built-in one, as in the window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

#include "bank/dedup.h"
#include "bank/editing.h"
#include "bank/question_line.h"
#include "bank/program_files.h"
#include "data/embedded_data.h"
#include "search/best_match.h"
#include "search/search_list.h"
#include "text/files.h"
#include "text/gbk_text.h"
#include "text/gbk_unicode.h"

namespace {

std::string bankPath;
std::vector<std::string> searchTexts;

const std::string& BankBytes() {
    static const std::string bytes = [] {
        std::ifstream in(bankPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

const wy::SearchList& Bank() {
    static const wy::SearchList bank = [] {
        wy::SearchList list;
        list.addBankText(wy::TextUpToStop(BankBytes()));
        return list;
    }();
    return bank;
}

const wy::SearchList& Custom() {
    static const wy::SearchList custom = [] {
        wy::SearchList list;
        list.assign(wy::Split(wy::BuiltInCustomBank(), "\r\n"));
        return list;
    }();
    return custom;
}

void LoadMainBank(benchmark::State& state) {
    for (auto _ : state) {
        wy::SearchList bank;
        bank.addBankText(wy::TextUpToStop(BankBytes()));
        benchmark::DoNotOptimize(bank.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BankBytes().size()));
}

void Search(benchmark::State& state, const std::string& utf8) {
    std::string text = wy::NormalizeQuestion(wy::Utf8ToGbk(utf8).text);
    const auto& bank = Bank();
    const auto& custom = Custom();
    std::size_t hits = 0;
    for (auto _ : state) {
        wy::TextArray list = wy::HitList(custom, bank, text);
        hits = list.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

// The scan wenyuan-cli makes of a bank for a search, without the file and
// the output: the bank a piece of about 1 MiB at a time, each walked with
// the given instructions, its hits listed as GBK.
void Scan(benchmark::State& state, const std::string& utf8, wy::ScanWalk walk) {
    const std::string text = wy::NormalizeQuestion(wy::Utf8ToGbk(utf8).text);
    const std::string_view bank = wy::TextUpToStop(BankBytes());
    const wy::HitWriter write = [](std::string& out, std::string_view hit) { out.append(hit).push_back('\n'); };
    wy::UseScanWalk(walk);
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = 0;
        std::size_t at = 0;
        auto next = [&]() -> std::optional<std::string_view> {
            if (at == bank.size()) return std::nullopt;
            const std::size_t end = wy::FindAtBoundary(bank, "\r\n", std::min(bank.size(), at + (1 << 20)));
            const std::size_t piece = at;
            at = end == std::string_view::npos ? bank.size() : end + 2;
            return bank.substr(piece, at - piece);
        };
        wy::ScanBankPieces(next, text, write, {}, [&](std::string_view items) { listed += items.size(); });
        benchmark::DoNotOptimize(listed);
    }
    wy::UseScanWalk(wy::ScanWalksHere().back());
    state.counters["bytes_listed"] = static_cast<double>(listed);
}

// A question as copied with its options, with two characters misread: no
// line contains it, so the window ranks lines by shared pairs.
const char* const kCapturedQuestion = "英国姿产阶级革命中的岭导人是? A.克伦威尔 B.查理一世 C.华盛顿 D.拿破仑";

void BestMatch(benchmark::State& state, bool builtInOnly) {
    static const wy::SearchList builtIn = [] {
        wy::SearchList list;
        list.assign(wy::BuiltInBankLines());
        return list;
    }();
    const auto& bank = builtInOnly ? builtIn : Bank();
    std::string text = wy::Utf8ToGbk(kCapturedQuestion).text;
    std::size_t items = 0;
    for (auto _ : state) {
        items = wy::BestMatches(Custom(), bank, text).size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
}

void IsNewQuestion(benchmark::State& state) {
    // A question no line contains: every line is looked at.
    std::string question = wy::NormalizeQuestion(wy::Utf8ToGbk("这道题不在题库里吗?").text);
    const auto& lines = Bank().lines();
    for (auto _ : state) benchmark::DoNotOptimize(wy::IsNewQuestion(lines, question));
}

void DedupLines(benchmark::State& state) {
    const auto& lines = Bank().lines();
    std::size_t size = 0;
    for (auto _ : state) {
        auto result = wy::DedupLines(lines);
        if (!result) state.SkipWithError("the table files could not be written");
        size = result ? result->size() : 0;
    }
    state.counters["bytes_out"] = static_cast<double>(size);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--bank")) bankPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--search")) searchTexts.emplace_back(argv[i + 1]);
        else {
            std::cerr << "unknown argument " << argv[i] << "\n";
            return 2;
        }
    }
    if (bankPath.empty() || BankBytes().empty()) {
        std::cerr << "usage: core_bench --bank FILE [--search TEXT]... [benchmark flags]\n"
                     "(make a bank with tools/make_synthetic_bank.py)\n";
        return 2;
    }
    Bank();  // loaded once, outside the timings that use it
    benchmark::RegisterBenchmark("LoadMainBank", LoadMainBank)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(7)
        ->UseRealTime()
        // Both cores are used, so other work on the machine slows single
        // loads; the fastest of seven is the load's own speed.
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
    if (searchTexts.empty()) searchTexts = {"明月", "XYJS"};
    for (const auto& text : searchTexts) {
        benchmark::RegisterBenchmark(("Search/" + text).c_str(), Search, text)->Unit(benchmark::kMillisecond)->MinTime(1);
        // A pinyin text is scanned by walking the lines' key letters out of
        // the bank: with each set of instructions this processor has.
        if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) {
            continue;
        }
        for (wy::ScanWalk walk : wy::ScanWalksHere()) {
            const char* const names[] = {"plain", "avx2", "avx512"};
            benchmark::RegisterBenchmark(("Scan/" + text + "/" + names[static_cast<int>(walk)]).c_str(), Scan, text,
                                         walk)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1);
        }
    }
    benchmark::RegisterBenchmark("BestMatch/built-in", BestMatch, true)->Unit(benchmark::kMillisecond)->MinTime(1);
    benchmark::RegisterBenchmark("BestMatch/bank", BestMatch, false)->Unit(benchmark::kMillisecond)->MinTime(1);
    benchmark::RegisterBenchmark("IsNewQuestion", IsNewQuestion)->Unit(benchmark::kMillisecond)->MinTime(1);
    benchmark::RegisterBenchmark("DedupLines", DedupLines)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
