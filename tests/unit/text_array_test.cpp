#include "text/text_array.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace wy;

namespace {

using Lines = std::vector<std::string>;

// Copies and slices share one buffer; every change to one of them must leave
// the others as they were, whichever of them changes.
TEST(TextArray, CopiesAndSlicesStayApartThroughEveryChange) {
    struct Change {
        const char* name;
        std::function<void(TextArray&)> apply;
        std::function<void(Lines&)> mirror;
    } changes[] = {
        {"add", [](TextArray& a) { a.add("new"); }, [](Lines& v) { v.push_back("new"); }},
        {"addAll of itself", [](TextArray& a) { a.addAll(a); },
         [](Lines& v) {
             Lines twice = v;
             v.insert(v.end(), twice.begin(), twice.end());
         }},
        {"removeAt", [](TextArray& a) { a.removeAt(0); }, [](Lines& v) { v.erase(v.begin()); }},
        {"insertAt", [](TextArray& a) { a.insertAt(1, "in"); }, [](Lines& v) { v.insert(v.begin() + 1, "in"); }},
        {"replaceAt", [](TextArray& a) { a.replaceAt(1, "longer line"); }, [](Lines& v) { v[1] = "longer line"; }},
        {"truncate then add", [](TextArray& a) { a.truncate(1); a.add("z"); }, [](Lines& v) { v.resize(1); v.push_back("z"); }},
        {"clear", [](TextArray& a) { a.clear(); }, [](Lines& v) { v.clear(); }},
    };
    const Lines all{"zero", "", "two", "three"};
    for (const auto& change : changes) {
        TextArray whole;
        for (const auto& line : all) whole.add(line);
        TextArray copy = whole, slice = whole.slice(1, 2), empty;
        empty.addAll(slice);  // takes the slice's buffer as it is
        for (TextArray* changed : {&whole, &copy, &slice, &empty}) {
            TextArray w = whole, c = copy, s = slice, e = empty;
            Lines expected = changed == &slice || changed == &empty ? Lines{"", "two"} : all;
            change.apply(*changed);
            change.mirror(expected);
            EXPECT_EQ(changed->toVector(), expected) << change.name;
            for (auto [before, after] : {std::pair{&w, &whole}, {&c, &copy}, {&s, &slice}, {&e, &empty}}) {
                if (after != changed) {
                    EXPECT_EQ(after->toVector(), before->toVector()) << change.name;
                }
            }
            whole = w, copy = c, slice = s, empty = e;
        }
    }
}

TEST(TextArray, ASliceReadsLikeTheLinesItHolds) {
    TextArray a{"ab", "", "cde", "f"};
    TextArray s = a.slice(1, 2);
    EXPECT_EQ(s.toVector(), (Lines{"", "cde"}));
    EXPECT_EQ(s.bytes(), "cde");
    EXPECT_EQ(s.start(2), 3u);
    EXPECT_TRUE(s == (TextArray{"", "cde"}));
    EXPECT_FALSE(s == (TextArray{"c", "de"}));
}

// Random changes, mirrored on a plain list of strings, across many blocks of
// offsets: lines of every length up to the 16-bit distances' limit and, in
// the second run, lines beyond it, which make the array hold its offsets in
// 32 bits part way.
TEST(TextArray, ManyChangesReadLikeAPlainList) {
    for (std::size_t longest : {std::size_t{1000}, std::size_t{70000}}) {
        std::mt19937 random(7);
        auto number = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        auto line = [&] {
            std::size_t length = number(20) == 0 ? longest - number(longest / 4) : number(60);
            return std::string(length, static_cast<char>('a' + number(26)));
        };
        TextArray a;
        Lines mirror;
        for (int step = 0; step < 3000; ++step) {
            std::size_t i = mirror.empty() ? 0 : number(mirror.size());
            switch (mirror.empty() ? 0 : number(6)) {
                case 0: case 1: { std::string l = line(); a.add(l); mirror.push_back(l); break; }
                case 2: { std::string l = line(); a.insertAt(i, l); mirror.insert(mirror.begin() + i, l); break; }
                case 3: a.removeAt(i); mirror.erase(mirror.begin() + i); break;
                case 4: { std::string l = line(); a.replaceAt(i, l); mirror[i] = l; break; }
                case 5: {  // a copy of a run of lines added behind
                    std::size_t n = number(mirror.size() - i + 1);
                    a.addAll(a.slice(i, n));
                    Lines run(mirror.begin() + i, mirror.begin() + i + n);
                    mirror.insert(mirror.end(), run.begin(), run.end());
                    break;
                }
            }
            if (mirror.size() > 400) {
                a.truncate(200);
                mirror.resize(200);
            }
            ASSERT_EQ(a.size(), mirror.size()) << longest << " step " << step;
            if (step % 50 == 0) {
                ASSERT_EQ(a.toVector(), mirror) << longest << " step " << step;
            }
        }
        EXPECT_EQ(a.toVector(), mirror) << longest;
    }
}

// Distances from a block's first offset up to 65535 fit 16 bits; one more
// and every offset is held in 32 bits, also when a shift makes it so.
TEST(LineOffsets, DistancesAtTheLimitOf16Bits) {
    for (LineOffsets::Offset last : {65535u, 65536u, 4000000000u}) {
        LineOffsets o;
        o.push_back(10);
        o.push_back(last);
        o.push_back(last);
        EXPECT_EQ(o[0], 0u);
        EXPECT_EQ(o[1], 10u);
        EXPECT_EQ(o[2], last);
        o.shiftFrom(3, 1);
        EXPECT_EQ(o[2], last);
        EXPECT_EQ(o[3], last + 1);
        o.erase(1);
        EXPECT_EQ(o.size(), 3u);
        EXPECT_EQ(o[1], last);
        EXPECT_EQ(o[2], last + 1);
    }
}

}  // namespace
