// Best-match search for text the user did not type: a question copied from
// another program or read off the screen, with its options, punctuation and
// recognition slips. Such a text is rarely contained in a line, so lines are
// ranked by the character pairs (bigrams) they share with it instead.
#pragma once

#include <string>
#include <string_view>

#include "search/search_list.h"
#include "text/text_array.h"

namespace wy {

// "(近似)": the tag in front of every best-match item, before the line's own tag.
inline constexpr std::string_view kApproximateTag = "(\xBD\xFC\xCB\xC6)";

// Texts of at most this many characters are too short to rank lines by.
inline constexpr std::size_t kBestMatchMinCharacters = 9;
inline constexpr std::size_t kBestMatchMaxItems = 20;

inline constexpr std::size_t kCapturedTextMaxCharacters = 200;

// What is searched of a copied or recognised text: its first 200 characters
// once line breaks, tabs and other control characters are taken out.
std::string CapturedText(std::string_view text);

// The characters of a text that pairs are made of: letters (upper-cased,
// full-width ones folded), digits and Chinese characters, in order, each as
// a 16-bit code. Punctuation, spaces, symbols and option letters (a letter
// with no letter or digit beside it, as in "A.长江 B.黄河") are left out.
std::u16string MatchCharacters(std::string_view text);

// The items a best-match search lists for the text: the lines of custom and
// then bank that share at least 40 % of the text's distinct character pairs,
// most shared pairs first (then the line with fewer pairs of its own, then
// list order), at most kBestMatchMaxItems, each as kApproximateTag + the
// line's own tag (kCustomTag for custom lines) + the line. Empty when the text
// has fewer than kBestMatchMinCharacters match characters.
TextArray BestMatches(const SearchList& custom, const SearchList& bank, std::string_view text);

}  // namespace wy
