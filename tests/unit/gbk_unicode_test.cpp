#include "text/gbk_unicode.h"

#include <random>

#include <gtest/gtest.h>

using namespace wy;

namespace {

TEST(GbkUnicode, EveryValidPairRoundTrips) {
    int valid = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8 = GbkToUtf8(pair);
            if (utf8.find("\xEF\xBF\xBD") != std::string::npos) continue;  // not a GBK character
            ++valid;
            auto back = Utf8ToGbk(utf8);
            ASSERT_TRUE(back.ok) << std::hex << lead << " " << trail;
            EXPECT_EQ(back.text, pair) << std::hex << lead << " " << trail;
        }
    }
    EXPECT_GT(valid, 21000);
}

TEST(GbkUnicode, ConvertsKnownTexts) {
    EXPECT_EQ(GbkToUtf8("\xCB\xC4\xB4\xA8"), "四川");
    EXPECT_EQ(GbkToUtf8("\xA1\xBE" "A" "\xA1\xBF"), "【A】");
    EXPECT_EQ(Utf8ToGbk("泸定桥 abc").text, "\xE3\xF2\xB6\xA8\xC7\xC5 abc");
}

TEST(GbkUnicode, InvalidBytesShowAsReplacementOnly) {
    EXPECT_EQ(GbkToUtf8("a\x80"), "a\xEF\xBF\xBD");          // cut lead byte
    EXPECT_EQ(GbkToUtf8("\xFF\x41"), "\xEF\xBF\xBD" "A");     // invalid pair keeps the ASCII byte
    EXPECT_EQ(GbkToUtf8("\xA1\x7F\xB0\xA1"), "\xEF\xBF\xBD\x7F啊");
    EXPECT_EQ(GbkToUtf8("\xB0\xA1" "a\xFF\x41\xB0\xA1"), "啊a\xEF\xBF\xBD" "A啊");  // after valid characters
}

TEST(GbkUnicode, LongTextsConvertAsTheirCharactersDo) {
    // Texts converted a few hundred bytes at a time: whatever stands where
    // one piece ends, and an invalid pair or a cut lead byte anywhere, the
    // whole is what decoding character by character gives.
    auto utf8Of = [](std::u16string_view utf16) {
        std::string out;
        for (char16_t c : utf16) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            } else {
                out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
            }
        }
        return out;
    };
    const std::string odd[] = {"\xFF\x41", "\x80", "\xB0", "\xA1\x7F"};
    // Random texts of one-byte characters, pairs of three and of two UTF-8
    // bytes, pairs with a trail below 0x80, and broken ones, so that every
    // kind stands on every side of a block of 64 bytes and of a piece.
    const std::string pieces[] = {"a", "\n", "\xB0\xA1", "\xA1\xBE", "\xA1\xA4", "\xA8\xA6", "\x81\x41",
                                  "\xFF\x41", "\x80", "\xB0", "\xA1\x7F", "\xFE\xFE"};
    std::mt19937 rng(3);
    for (bool wide : {true, false}) {
        UseWideGbkToUtf8(wide);
        for (std::size_t at : {509u, 510u, 511u, 512u, 513u, 1023u, 1024u, 1100u}) {
            for (const std::string& broken : odd) {
                std::string text;
                while (text.size() < at) text += text.size() % 7 == 0 ? "a" : "\xB0\xA1";
                text += broken + "\xA1\xBE" + std::string(600, 'b');
                EXPECT_EQ(GbkToUtf8(text), utf8Of(GbkToUtf16(text))) << at << ", " << ::testing::PrintToString(broken);
                EXPECT_EQ(GbkToUtf8(text.substr(0, at + 1)), utf8Of(GbkToUtf16(text.substr(0, at + 1)))) << at;
            }
        }
        for (int round = 0; round < 300; ++round) {
            std::string text;
            for (int n = static_cast<int>(rng() % 800); n > 0; --n) {
                text += rng() % 20 == 0 ? pieces[rng() % std::size(pieces)] : pieces[rng() % 4];
            }
            ASSERT_EQ(GbkToUtf8(text), utf8Of(GbkToUtf16(text))) << wide << ", " << ::testing::PrintToString(text);
        }
    }
    UseWideGbkToUtf8(true);
}

TEST(GbkUnicode, ReportsTheFirstCharacterGbkCannotHold) {
    auto r = Utf8ToGbk("ab😀c");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.unmappable, U'😀');
    EXPECT_EQ(r.unmappableUtf8, "😀");
    EXPECT_FALSE(Utf8ToGbk("a\xC3").ok);  // broken UTF-8
    EXPECT_EQ(Utf8ToGbkLossy("a😀啊"), "a?\xB0\xA1");
}

}  // namespace

TEST(GbkUnicode, ConvertsToAndFromUtf16) {
    EXPECT_EQ(GbkToUtf16("\xCB\xC4\xB4\xA8 a"), u"四川 a");
    EXPECT_EQ(GbkToUtf16("\xFF\x41" "a\x80"), u"\uFFFDAa\uFFFD");  // as in the UTF-8 form
    EXPECT_EQ(Utf16ToGbkLossy(u"泸定桥 abc"), "\xE3\xF2\xB6\xA8\xC7\xC5 abc");
    EXPECT_EQ(Utf16ToGbkLossy(u"a😀啊"), "a?\xB0\xA1");  // a surrogate pair is one character
    EXPECT_EQ(Utf16ToGbkLossy(std::u16string(1, u'\xD800') + u"b"), "?b");
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::u16string wide = GbkToUtf16(pair);
            if (wide.find(u'\uFFFD') == std::u16string::npos) {
                EXPECT_EQ(Utf16ToGbkLossy(wide), pair);
            }
        }
    }
}
