#include "text/text_array.h"

#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
