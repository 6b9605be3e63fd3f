#include "search/best_match.h"

#include <gtest/gtest.h>

#include "bank/program_files.h"
#include "support/gbk.h"

using namespace wy;

namespace {

SearchList Listed(const TextArray& lines) {
    SearchList list;
    list.assign(lines);
    return list;
}

const SearchList& BuiltInBank() {
    static const SearchList bank = Listed(BuiltInBankLines());
    return bank;
}

const SearchList& BuiltInCustom() {
    static const SearchList custom = Listed(BuiltInCustomBankLines());
    return custom;
}

// The characters of a GBK text as codes, one by one.
std::u16string Codes(std::string_view utf8) {
    std::string gbk = G(utf8);
    std::u16string codes;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        auto b = static_cast<unsigned char>(gbk[i]);
        codes.push_back(b < 0x80 ? b : static_cast<char16_t>(b << 8 | static_cast<unsigned char>(gbk[++i])));
    }
    return codes;
}

std::string Approximate(const char* utf8Line) { return std::string(kApproximateTag) + G(utf8Line); }

TEST(MatchCharacters, LeavesOutPunctuationSymbolsAndOptionLetters) {
    struct Case {
        const char* text;
        const char* chars;
    } cases[] = {
        {"A.长江 B、黄河 C:珠江 (D)淮河", "长江黄河珠江淮河"},
        {"A长江B黄河", "长江黄河"},                   // option letters written without a mark
        {"纳米(NM)作单位,1NM等于?【10的负9次方】", "纳米NM作单位1NM等于10的负9次方"},
        {"ｎｍ与ＮＭ，１９３４年。", "NM与NM1934年"},    // full width folded, lower case raised
        {"“五角大楼”是《美国》的？", "五角大楼是美国的"},
        {"维生素C x", "维生素"},                       // a lone letter counts as an option letter
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchCharacters(G(c.text)), Codes(c.chars)) << c.text;
    // A lead byte at the very end is not a character.
    EXPECT_EQ(MatchCharacters(G("长江") + "\xB3"), MatchCharacters(G("长江")));
}

TEST(CapturedText, KeepsTheFirst200CharactersWithoutLineBreaks) {
    std::string chinese200, ascii200;
    for (int i = 0; i < 200; ++i) chinese200 += G("题"), ascii200 += 'a';
    EXPECT_EQ(CapturedText(chinese200 + G("多余")), chinese200);
    EXPECT_EQ(CapturedText("\r\n" + ascii200 + "b"), ascii200);
    EXPECT_EQ(CapturedText(G("第一行\r\n第二行\t完")), G("第一行第二行完"));
    EXPECT_EQ(CapturedText(G("泸定桥") + "\xB3"), G("泸定桥") + "\xB3");  // a stray lead byte is kept, not lost
    EXPECT_EQ(CapturedText(""), "");
}

TEST(BestMatches, RanksTheRightLineFirstDespiteNoise) {
    struct Case {
        const char* captured;
        const char* first;  // the item listed first
    } cases[] = {
        // The question with its options, full-width punctuation and spaces.
        {"据《不列颠百科全书》所载，迄今为止世界上最大的百科全书是？ A.永乐大典 B.四库全书 C.古今图书集成",
         "据<不列颠百科全书>所载,迄今为止世界上最大的百科全书是?【永乐大典】"},
        // One recognition slip (资 read as 姿), then two (命 as 令, 领 as 岭).
        {"英国姿产阶级革命中的领导人是?", "英国资产阶级革命中的领导人是?【克伦威尔】"},
        {"英国资产阶级革令中的岭导人是?", "英国资产阶级革命中的领导人是?【克伦威尔】"},
        {"在《天休运行论》中系统提出“日心说”的夭文学家是", "在<天体运行论>中系统提出\"日心说\"的天文学家是?【哥白尼】"},
        // Embedded in a longer text: the round's number, a timer, the options.
        {"第12题(单选) 剩余8秒 世界上最大的海是? A.珊瑚海 B.南海",
         "世界上最大的海是?【珊瑚海(通行说法;按面积统计菲律宾海更大)】"},
        // A question found in the custom bank keeps its own tag behind (近似).
        {"猫无论以什么姿势从空中落下，总是： A.四脚先着地 B.背先着地", "(自定义)猫无论以什么姿势从空中落下,总是:【四脚先着地】"},
    };
    for (const Case& c : cases) {
        TextArray items = BestMatches(BuiltInCustom(), BuiltInBank(), G(c.captured));
        ASSERT_FALSE(items.empty()) << c.captured;
        EXPECT_EQ(std::string(items[0]), Approximate(c.first)) << c.captured;
        EXPECT_LE(items.size(), kBestMatchMaxItems);
    }
}

TEST(BestMatches, ListsOnlyLinesSharingEnoughPairsBestFirst) {
    SearchList custom;
    SearchList bank = Listed({
        G("长江是我国第一长河,它流入哪个海?【东海】"),   // every pair of the text
        G("黄河是我国第二长河,它流入哪个海?【渤海】"),   // most pairs
        G("长江是我国第一长河吗?【是】"),                 // about half
        G("我国的植树节是哪一天?【3月12日】"),             // almost none
    });
    TextArray items = BestMatches(custom, bank, G("长江是我国第一长河,它流入哪个海?"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::string(items[0]), Approximate("长江是我国第一长河,它流入哪个海?【东海】"));
    EXPECT_EQ(std::string(items[1]), Approximate("黄河是我国第二长河,它流入哪个海?【渤海】"));
    EXPECT_EQ(std::string(items[2]), Approximate("长江是我国第一长河吗?【是】"));

    // Equal shares: the line with fewer pairs of its own comes first, then list order.
    SearchList ties = Listed({G("长江是我国第一长河,对吗?【对】"), G("长江是我国第一长河?【对】"),
                              G("长江是我国第一长河?【是】")});
    items = BestMatches(custom, ties, G("长江是我国第一长河"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::string(items[0]), Approximate("长江是我国第一长河?【对】"));
    EXPECT_EQ(std::string(items[1]), Approximate("长江是我国第一长河?【是】"));
}

TEST(BestMatches, ListsNothingForShortOrUnrelatedText) {
    EXPECT_TRUE(BestMatches(BuiltInCustom(), BuiltInBank(), G("世界上最大的海")).empty());      // 7 characters
    EXPECT_TRUE(BestMatches(BuiltInCustom(), BuiltInBank(), G("A.世界 B.最大 C.的海 D.")).empty());  // options removed
    EXPECT_TRUE(BestMatches(BuiltInCustom(), BuiltInBank(), G("今天下午三点钟开会讨论预算安排")).empty());
    EXPECT_TRUE(BestMatches(SearchList(), SearchList(), G("世界上最大的海是哪一个?")).empty());
}

TEST(BestMatches, KeepsTheTwentyBestOfManyAndMatchesAcrossHalves) {
    // Enough lines for the bank to be ranked in two halves; the best line sits
    // in the second half and must still come first.
    TextArray lines;
    for (int i = 0; i < 70000; ++i) lines.add(G("长江是我国第一长河,它流入哪个海?【东海】") + std::to_string(i % 10));
    lines.add(G("长江是我国第一长河,它流入哪个海?【东海】"));
    SearchList bank = Listed(lines);
    TextArray items = BestMatches(SearchList(), bank, G("长江是我国第一长河,它流入哪个海?东海"));
    ASSERT_EQ(items.size(), kBestMatchMaxItems);
    // Every line shares every pair; the last one has the fewest pairs of its own.
    EXPECT_EQ(std::string(items[0]), std::string(kApproximateTag) + std::string(lines[70000]));
    EXPECT_EQ(std::string(items[1]), std::string(kApproximateTag) + std::string(lines[0]));
}

}  // namespace
