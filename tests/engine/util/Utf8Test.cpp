/*
 * Checks the UTF-8 helpers, which count, cut, clean, encode and decode by whole characters and not
 * by bytes. Samples mix characters of one to four bytes, so a cut at the wrong byte shows up at
 * once. Malformed input is covered as well: sanitize drops it, while length and popBack take a
 * stray byte as a unit of its own.
 */
#include "engine/util/Utf8.h"

#include <gtest/gtest.h>

using namespace eng;

TEST(Utf8, CountsAndCutsWholeCharacters) {
    // a, e-acute (2 bytes), CJK (3 bytes), an emoji (4 bytes).
    const std::string text = "a\xC3\xA9\xE6\x8B\xBC\xF0\x9F\x90\xB6";
    // Ten bytes, 1 + 2 + 3 + 4, but four characters.
    EXPECT_EQ(utf8::length(text), 4u);
    const std::pair<size_t, std::string> prefixes[] = {
        {0, ""}, {1, "a"}, {2, "a\xC3\xA9"}, {3, "a\xC3\xA9\xE6\x8B\xBC"}, {4, text}, {9, text}};
    for (const auto& [count, expected] : prefixes)
        EXPECT_EQ(utf8::prefix(text, count), expected) << count;
}

TEST(Utf8, PopBackRemovesTheLastWholeCharacter) {
    std::string text = "a\xC3\xA9\xF0\x9F\x90\xB6";
    ASSERT_TRUE(utf8::popBack(text));
    EXPECT_EQ(text, "a\xC3\xA9");
    ASSERT_TRUE(utf8::popBack(text));
    EXPECT_EQ(text, "a");
    ASSERT_TRUE(utf8::popBack(text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(utf8::popBack(text));
    // A cut-off sequence at the end goes one byte at a time.
    std::string broken = "ab\xE6\x8B";
    // Only 8B goes: E6 announces three bytes and just two are there, so they do not form a
    // character to remove together.
    utf8::popBack(broken);
    EXPECT_EQ(broken, "ab\xE6");
}

TEST(Utf8, SanitizeDropsMalformedBytes) {
    // The letter after an escape is z because a hex escape takes in every hex digit that follows;
    // an a there would become part of the number.
    const std::pair<std::string, std::string> cases[] = {{"plain", "plain"},
                                                         {"a\x80z", "az"},         // stray continuation byte
                                                         {"a\xC0\xAFz", "az"},     // overlong slash
                                                         {"a\xED\xA0\x80z", "az"}, // surrogate
                                                         {"a\xF4\x90\x80\x80z", "az"}, // past U+10FFFF
                                                         {"a\xE6\x8B", "a"},           // cut off at the end
                                                         {"\xE6\x8B\xBC\xFF", "\xE6\x8B\xBC"}};
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(utf8::sanitize(input), expected) << input;
    // Each of the three bytes counts as one, the stray one included.
    EXPECT_EQ(utf8::length("a\x80z"), 3u);
}

TEST(Utf8, AppendEncodesEveryRange) {
    std::string out;
    for (char32_t c : {U'a', U'\u00E9', U'\u62FC', U'\U0001F436'})
        utf8::append(out, c);
    EXPECT_EQ(out, "a\xC3\xA9\xE6\x8B\xBC\xF0\x9F\x90\xB6");
    size_t pos = 0;
    char32_t c;
    std::u32string decoded;
    // next moves `pos` past each character, here to 1, 3, 6 and 10, and returns false at the end
    // of the text.
    while (utf8::next(out, pos, c))
        decoded += c;
    EXPECT_EQ(decoded, U"a\u00E9\u62FC\U0001F436");
}
