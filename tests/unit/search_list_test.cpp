#include "search/search_list.h"

#include <gtest/gtest.h>

#include <random>

#include "bank/question_line.h"
#include "search/pinyin.h"
#include "support/gbk.h"
#include "text/files.h"
#include "text/gbk_text.h"
#include "text/gbk_unicode.h"

using namespace wy;

namespace {

// The hit list computed the plain way: every form afresh, line by line.
std::vector<std::string> ReferenceHits(const TextArray& custom, const TextArray& bank, std::string_view text) {
    std::vector<std::string> hits;
    if (text.empty()) return bank.toVector();
    std::string s = ToLower(ToHalfWidth(text));
    auto scan = [&](const TextArray& lines, const std::string& tag) {
        for (std::string_view line : lines) {
            if (FindText(ToLower(ToHalfWidth(PinyinInitials(line))), s) != -1) hits.push_back(tag + std::string(line));
            if (FindText(ToLower(ToHalfWidth(line)), s) != -1) hits.push_back(tag + std::string(line));
        }
    };
    scan(custom, std::string(kCustomTag));
    scan(bank, "");
    return hits;
}

TextArray Bank(std::initializer_list<const char*> utf8) {
    TextArray lines;
    for (const char* line : utf8) lines.add(G(line));
    return lines;
}

SearchList Listed(const TextArray& lines) {
    SearchList list;
    list.assign(lines);
    return list;
}

const TextArray kMain = Bank({
    "据<不列颠百科全书>所载,迄今为止世界上最大的百科全书是?【永乐大典】",
    "泸定桥在我国哪个省境内?【四川】",
    "\"善提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【明澈】",
    "\"菩提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【六祖坛经】",
    "纳米(NM)作单位,1NM等于?【10的负9次方】",
    "\"四羊方尊\"是哪个朝代的文物?【商】(正确)",
    "",
    "省境",
});
const TextArray kCustom = Bank({
    "猫无论以什么姿势从空中落下,总是:【四脚先着地】",
    "泸定桥在我国哪个省境内?【四川】",
    "\"善提本无树,明镜亦非台,本来无一物,何处惹尘埃\"出自【明澈】",
    "custom line with lower case and 。",
});

TEST(HitList, ListsCustomHitsFirstTaggedAndPinyinBeforeText) {
    SearchList custom = Listed(kCustom), bank = Listed(kMain);
    std::string tag(kCustomTag);
    struct Case {
        const char* search;
        std::vector<std::string> expected;
    } cases[] = {
        {"泸定桥", {tag + std::string(kCustom[1]), std::string(kMain[1])}},
        {"STBWS", {tag + std::string(kCustom[2]), std::string(kMain[2])}},
        {"PTBWS", {std::string(kMain[3])}},
        {"ptbws", {std::string(kMain[3])}},
        {"ｐｔｂｗｓ", {std::string(kMain[3])}},
        {"NM", {std::string(kMain[4]), std::string(kMain[4])}},
        {"没有这一句", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lines(HitList(custom, bank, G(c.search))), c.expected) << c.search;
    }
}

TEST(HitList, MatchesOnlyAtCharacterBoundaries) {
    // The bytes of 【 (A1 BE) stand across 省境 (CA A1 BE B3).
    SearchList bank = Listed(Bank({"省境", "A省境"}));
    EXPECT_TRUE(HitList({}, bank, G("【")).empty());
    EXPECT_EQ(HitList({}, bank, G("境")).size(), 2u);
}

TEST(HitList, EmptyTextListsTheWholeMainBankOnly) {
    EXPECT_EQ(Lines(HitList(Listed(kCustom), Listed(kMain), "")), kMain.toVector());
}

TEST(HitList, AgreesWithThePlainComputation) {
    SearchList custom = Listed(kCustom), bank = Listed(kMain);
    for (const char* text : {"A", "a", "1", "S", "SJ", "?", "\"", "【四川】", "省", "境", "E", "CUSTOM", ".", "。"}) {
        std::string s = G(text);
        EXPECT_EQ(Lines(HitList(custom, bank, s)), ReferenceHits(kCustom, kMain, s)) << text;
    }
}

TEST(SearchList, StaysTrueThroughEveryChange) {
    SearchList list = Listed(kMain);
    TextArray mirror = kMain;
    auto check = [&](const char* step) {
        SearchList fresh = Listed(mirror);
        for (const char* text : {"SJ", "STBWS", "四川", "NM", "E"}) {
            std::string s = G(text);
            EXPECT_EQ(Lines(HitList({}, list, s)), Lines(HitList({}, fresh, s))) << step << " " << text;
        }
    };
    list.add(G("四川的省会是?【成都】"));
    mirror.add(G("四川的省会是?【成都】"));
    check("add");
    list.removeAt(1);
    mirror.removeAt(1);
    check("remove");
    list.replaceAt(0, G("NM四川"));  // gains a folded form of its own
    mirror.replaceAt(0, G("NM四川"));
    list.replaceAt(3, G("四川"));  // 纳米(NM)…: loses it
    mirror.replaceAt(3, G("四川"));
    check("replace");
    list.addAll(kCustom);
    mirror.addAll(kCustom);
    check("addAll");
    list.clear();
    mirror.clear();
    check("clear");
}

// Loading a bank text in one pass (and in two halves) gives the lists that
// importing it line by line and adding the lines gives: the same lines, keys
// and folded forms.
void ExpectLoadedAsImported(std::string_view text, std::size_t parallelFrom) {
    SearchList loaded, expected;
    loaded.add(G("已有的ABC行"));  // a load adds behind the lines there are
    expected.add(G("已有的ABC行"));
    loaded.addBankText(text, parallelFrom);
    expected.addAll(ImportBankText(text));
    ASSERT_EQ(Lines(loaded.lines()), Lines(expected.lines())) << ::testing::PrintToString(text);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(loaded.key(i), ToLower(PinyinInitials(expected[i]))) << i << " " << ::testing::PrintToString(text);
        EXPECT_EQ(loaded.folded(i), FoldForSearch(expected[i])) << i << " " << ::testing::PrintToString(text);
    }
}

TEST(SearchList, LoadsABankTextAsImportingItLineByLine) {
    const std::string lines[] = {
        G("泸定桥在我国哪个省境内?【四川】"),
        G("“五角大楼”是 美国哪个机构的代称？【国防部】"),
        G("\"五角大楼是美国哪个机构的代称?\"=\"国防部\""),
        G("“长江”＝“ａｂｃ”"),
        "ab\"=\"cd",
        G("纳米(nm)作单位,1ＮＭ等于?【10的负9次方】"),
        G("　 "),
        "",
        "\xB0\"=\"\xC1\xA1",  // dropping the first byte shifts the character walk
        // The quoted form converted where the line stands, or not: the last
        // character is one of two bytes (the second below 0x80), or the
        // marker that replaces a final "="; the only upper-case letter goes.
        G("\"问题\"=\"答案"), "\"X\"=\"\x81\x41", "\"abc\"=\"", "\"=\"\"=\"=\"", "Q\"=\"1\"",
        "\x81\r\n",               // CR LF inside a character is no line end
        "\xCA",                     // takes the CR after it, or is cut at the end
    };
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    for (std::size_t parallelFrom : {std::size_t{0}, SearchList::kParallelLoadBytes}) {
        ExpectLoadedAsImported(text, parallelFrom);
        ExpectLoadedAsImported(text.substr(0, text.size() - 2), parallelFrom);
        ExpectLoadedAsImported("", parallelFrom);
        ExpectLoadedAsImported("\r\n\r\n", parallelFrom);
    }
}

TEST(SearchList, LoadsInTwoHalvesAsInOne) {
    // Short random texts of the bytes that matter, loaded in two halves: the
    // split falls everywhere, beside CR LF inside characters, cut characters,
    // empty lines and quoted lines.
    std::mt19937 rng(7);
    const std::string pieces[] = {"\r\n", "\r", "\n", "\xB0\xA1", "\xB0", "\xA3\xC1", "a", "Z", " ", "\"=\"", "\xA1\xA1", "="};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = static_cast<int>(rng() % 24); n > 0; --n) text += pieces[rng() % std::size(pieces)];
        ExpectLoadedAsImported(text, 0);
        if (HasFailure()) return;
    }
}

TEST(SearchList, LoadsLongLinesAsImported) {
    // Lines walked 64 bytes at a time: random texts of kept characters with
    // a few to change, so that two-byte characters straddle the blocks' ends
    // and every kind of character stands at every place in a block, and
    // lines with more key letters than one walk collects at once.
    std::mt19937 rng(11);
    const std::string kept[] = {"\xB0\xA1", "\xD6\xD0", "\xA1\xBE", "\x81\x41", "1", "?", "Z", "="};
    const std::string changed[] = {"\r\n", "\r", "a", " ", "\xA3\xC1", "\xA1\xA1", "\xB0", "\"=\""};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (int n = static_cast<int>(rng() % 300); n > 0; --n) {
            text += rng() % 8 == 0 ? changed[rng() % std::size(changed)] : kept[rng() % std::size(kept)];
        }
        ExpectLoadedAsImported(text, 0);
        if (HasFailure()) return;
    }
    std::string letters;
    for (int n = 0; n < 700; ++n) letters += "\xB0\xA1";
    ExpectLoadedAsImported(letters + "a" + letters + "\r\n" + letters, 0);
}

// A bank text in pieces of whole lines, as a reader gives them: cut after
// every `every`-th line end.
std::vector<std::string_view> Pieces(std::string_view text, int every) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    int ends = 0;
    for (std::size_t at = FindAtBoundary(text, "\r\n"); at != std::string_view::npos;
         at = FindAtBoundary(text, "\r\n", at + 2)) {
        if (++ends % every == 0) {
            pieces.push_back(text.substr(start, at + 2 - start));
            start = at + 2;
        }
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

// Scanning a bank text lists what HitList lists over the same text loaded,
// up to its first stop byte: for each search text, in one pass and in two
// halves, and a few lines at a time, walked with each set of instructions
// this processor has.
void ExpectScannedAsLoaded(std::string_view text, const std::vector<std::string>& searchTexts,
                           std::size_t parallelFrom) {
    const std::string_view before = TextUpToStop(text);
    SearchList loaded;
    loaded.addBankText(before);
    const HitWriter write = [](std::string& out, std::string_view item) { out.append(item).push_back('\n'); };
    const HitFinisher toUtf8 = [](std::string& out, std::string_view items) { AppendGbkAsUtf8(out, items); };
    for (const std::string& searchText : searchTexts) {
        std::string expected;
        for (std::string_view hit : HitList({}, loaded, searchText)) write(expected, hit);
        for (ScanWalk walk : ScanWalksHere()) {
            UseScanWalk(walk);
            std::string scanned = "kept\n";
            ASSERT_EQ(ScanBankText(text, searchText, write, scanned, parallelFrom), before.size());
            ASSERT_EQ(scanned, "kept\n" + expected) << ::testing::PrintToString(text) << " for "
                                                     << ::testing::PrintToString(searchText) << ", walk "
                                                     << static_cast<int>(walk);
            // Each half's hits finished at once: turned into UTF-8, say.
            std::string converted = "kept\n";
            ASSERT_EQ(ScanBankText(text, searchText, write, converted, parallelFrom, toUtf8), before.size());
            ASSERT_EQ(converted, "kept\n" + GbkToUtf8(expected));
            for (int every : {1, 3}) {
                const std::vector<std::string_view> pieces = Pieces(text, every);
                std::size_t next = 0;
                std::string taken;
                ScanBankPieces(
                    [&]() -> std::optional<std::string_view> {
                        if (next == pieces.size()) return std::nullopt;
                        return pieces[next++];
                    },
                    searchText, write, every == 3 ? toUtf8 : HitFinisher(),
                    [&](std::string_view items) { taken += items; }, parallelFrom);
                ASSERT_EQ(taken, every == 3 ? GbkToUtf8(expected) : expected)
                    << ::testing::PrintToString(text) << " for " << ::testing::PrintToString(searchText)
                    << " in pieces of " << every << " lines";
            }
        }
    }
}

TEST(ScanBankText, ListsWhatTheLoadedBankLists) {
    std::string text;
    for (const char* line : {"泸定桥在我国哪个省境内?【四川】", "“五角大楼”是 美国哪个机构的代称？【国防部】",
                             "\"五角大楼是美国哪个机构的代称?\"=\"国防部\"", "纳米(nm)作单位,1ＮＭ等于?【10的负9次方】",
                             "“长江”＝“ａｂｃ”", "　 ", "", "善提本无树,明镜亦非台", "纳米(NM)作单位"}) {
        text += G(line) + "\r\n";
    }
    // Quoted lines whose closing quote a lead byte takes, or that open with another quote.
    text += "\"\xCA\xA1\"=\"\xB0\"\r\n" + G("“省境”=\"四川\"") + "\r\n";
    text += "\xB0\"=\"\xC1\xA1\r\n\x81\r\n\r\n\xCA\r\n";
    // Longer than the walk's run of key letters, and a match across that run's end.
    for (int i = 0; i < 300; ++i) text += G("省境");
    text += "\r\n";
    // Keys that would run on into the next line's: "JJ" across the line end.
    for (const char* line : {"省境", "境省", "省境"}) {
        for (int i = 0; i < 40; ++i) text += G(line);
        text += "\r\n";
    }
    std::vector<std::string> searchTexts = {"", "SJ", "JJ", "STBWS", "NM", "A", "\"", "?", "=", "\xB0", "\xB0\xA1"};
    for (const char* s : {"四川", "美国", "国防部", "长江", "ABC", "境省境省", "省境内", "米(NM)作", "作单位"}) {
        searchTexts.push_back(G(s));
    }
    searchTexts.push_back(std::string(600, 'S') + 'J');
    searchTexts.push_back(PinyinInitials(G("省境省境省境")));
    for (std::size_t parallelFrom : {std::size_t{0}, SearchList::kParallelLoadBytes}) {
        ExpectScannedAsLoaded(text, searchTexts, parallelFrom);
        ExpectScannedAsLoaded(text.substr(0, text.size() - 2), searchTexts, parallelFrom);
        ExpectScannedAsLoaded("", searchTexts, parallelFrom);
        ExpectScannedAsLoaded("\r\n\r\n", searchTexts, parallelFrom);
    }
}

TEST(ScanBankText, ScansInTwoHalvesAsLoaded) {
    // Random texts and search texts of the bytes that matter, scanned in one
    // pass and in two halves: the split falls everywhere, and the longer texts
    // are walked by blocks, with pairs, line ends and cut characters on
    // every side of a block's end.
    std::mt19937 rng(11);
    const std::string pieces[] = {"\r\n", "\r", "\xB0\xA1", "\xB0", "\xA3\xC1", "a", "Z", " ", "\"=\"",
                                  "\xA1\xA1", "\xA1\xB0", "=", "\xB3\xA4", "\x81\x61", "\x81\x5A"};
    const std::string stops[] = {std::string(1, '\0'), "\x1A"};
    const std::string searchPieces[] = {"B", "C", "Z", "A", "\xB0\xA1", "\xB3\xA4", "\xA3\xC1", "\"", " ", "\xB0"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = static_cast<int>(rng() % (round % 2 ? 40 : 160)); n > 0; --n) {
            text += rng() % 200 == 0 ? stops[rng() % 2] : pieces[rng() % std::size(pieces)];
        }
        std::vector<std::string> searchTexts(2);
        for (std::string& s : searchTexts) {
            for (int n = static_cast<int>(rng() % 3); n >= 0; --n) s += searchPieces[rng() % std::size(searchPieces)];
            s = NormalizeQuestion(s);
        }
        ExpectScannedAsLoaded(text, searchTexts, 0);
        ExpectScannedAsLoaded(text, searchTexts, SearchList::kParallelLoadBytes);
        if (HasFailure()) return;
    }
}

}  // namespace
