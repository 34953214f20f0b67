/*
 * Checks rich text in two stages: markup parsed into styled runs, then runs laid out as labels on
 * wrapped lines. The parser tests call parse directly and need no app, while the layout tests
 * start a headless app before they create a text. Widths depend on the font, so the layout tests
 * compare labels with each other or with the wrap width and not with fixed numbers.
 */
#include "engine/nodes/Label.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

using namespace eng;

TEST(RichText, ParsesFontsBoldLineBreaksAndEntities) {
    RichTextStyle defaults{"", 36.f, Color4B::fromArgb(0xFF47363D)};
    std::vector<RichText::Run> runs;
    std::string error;
    // One input covers both kinds of quotes, a tag nested in another, a line break and two kinds
    // of entity.
    ASSERT_TRUE(
        RichText::parse("Hi <font color=\"#ff0000\" size='40'>red <b>bold</b></font><br/>a &amp; &#x62FC;",
                        defaults, runs, error))
        << error;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Hi ");
    EXPECT_EQ(runs[0].style, defaults);
    EXPECT_EQ(runs[1].text, "red ");
    EXPECT_EQ(runs[1].style.color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(runs[1].style.fontSize, 40.f);
    EXPECT_EQ(runs[2].text, "bold");
    // Bold is expressed through the font face, and the size of 40 is inherited from the enclosing
    // font tag.
    EXPECT_EQ(runs[2].style.fontFace, "bold");
    EXPECT_EQ(runs[2].style.fontSize, 40.f);
    // The break becomes a newline at the head of the following text and starts no run of its own.
    // U+62FC is E6 8B BC in UTF-8.
    EXPECT_EQ(runs[3].text, "\na & \xE6\x8B\xBC");
    EXPECT_EQ(runs[3].style, defaults);
    // Eight digits carry the alpha first, as colour words do.
    ASSERT_TRUE(RichText::parse("<font color=\"#80FFFFFF\">x</font>", defaults, runs, error));
    // The leading 80 is hexadecimal for 128. Finding this run at index 0 also shows that parse
    // replaces the earlier contents of `runs`.
    EXPECT_EQ(runs[0].style.color, Color4B(255, 255, 255, 128));
}

TEST(RichText, RefusesMalformedMarkup) {
    // In order: a tag left open, a close without an open, an unquoted value, a tag cut off,
    // crossed tags and a quote left open.
    const char* cases[] = {"<font>open", "closed</b>",           "<font size=3>x</font>",
                           "<b",         "<font><b></font></b>", "<font color=\"#fff>x</font>"};
    for (const char* xml : cases) {
        std::vector<RichText::Run> runs;
        std::string error;
        EXPECT_FALSE(RichText::parse(xml, {}, runs, error)) << xml;
        EXPECT_FALSE(error.empty()) << xml;
    }
    HeadlessApp app;
    // Creation reports bad markup by a null result, which is why the tests below check the pointer
    // before using it.
    EXPECT_EQ(RichText::createWithXML("<b>never closed"), nullptr);
}

TEST(RichText, WrapsBetweenWordsAtTheWidth) {
    HeadlessApp app;
    const std::string xml = "The quick <b>brown fox</b> jumps over the <font size=\"40\">lazy</font> dog and "
                            "keeps on running";
    RichText* text = RichText::createWithXML(xml, {"", 30.f}, 300.f);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->getLineCount(), 2);
    EXPECT_LE(text->getContentSize().width, 300.f);
    for (auto& label : text->getLabels())
        EXPECT_LE(label->getPositionX() + label->getContentSize().width, 300.5f) << label->getString();
    // Words stay whole and in order; only spaces turn into line breaks.
    std::string plain = text->getPlainText();
    // Turning newlines back into spaces restores the source text only if each break took the place
    // of one space. A break inside a word would leave an extra space and fail the comparison.
    for (char& c : plain)
        if (c == '\n')
            c = ' ';
    EXPECT_EQ(plain, "The quick brown fox jumps over the lazy dog and keeps on running");

    // A width of 0 turns wrapping off, and the lines are counted anew without a tick.
    text->setWrapWidth(0.f);
    EXPECT_EQ(text->getLineCount(), 1);
}

TEST(RichText, PiecesOfALineFollowEachOtherWithTheirSpaces) {
    HeadlessApp app;
    RichText* text = RichText::createWithXML("Hello <b>world</b>", {"", 30.f});
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->getLabels().size(), 2u);
    Label* hello = text->getLabels()[0].get();
    Label* world = text->getLabels()[1].get();
    Label* bare = Label::createWithSystemFont("Hello", "", 30.f);
    // No frame runs in this test, so the label is brought up to date by hand before its width is
    // read.
    bare->updateContent();
    // The space after "Hello" takes room before the bold word.
    EXPECT_GT(world->getPositionX(), bare->getContentSize().width + 3.f);
    EXPECT_FLOAT_EQ(world->getPositionX(), hello->getPositionX() + hello->getContentSize().width);
    // The content width is the right edge of the last label, rounded up to a whole point.
    EXPECT_EQ(text->getContentSize().width, std::ceil(world->getPositionX() + world->getContentSize().width));
}

TEST(RichText, LongWordsAndCjkBreakBetweenCharacters) {
    HeadlessApp app;
    RichText* word = RichText::createWithXML(std::string(40, 'm'), {"", 30.f}, 200.f);
    ASSERT_NE(word, nullptr);
    EXPECT_GT(word->getLineCount(), 2);
    EXPECT_LE(word->getContentSize().width, 200.f);
    // Eight characters of three bytes each, without a space between them, so a break can only fall
    // between characters.
    RichText* cjk = RichText::createWithXML(
        "\xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC\xE5\x9B\xBE",
        {"", 30.f}, 100.f);
    ASSERT_NE(cjk, nullptr);
    EXPECT_GE(cjk->getLineCount(), 3);
    EXPECT_LE(cjk->getContentSize().width, 100.f);
}

TEST(RichText, LineBreaksMakeLinesAndAlignmentCentresThem) {
    HeadlessApp app;
    RichText* text = RichText::createWithXML("a much longer first line<br/>short", {"", 30.f});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getLineCount(), 2);
    text->setHorizontalAlignment(TextHAlignment::kCenter);
    Label* second = text->getLabels().back().get();
    float middle = second->getPositionX() + second->getContentSize().width / 2;
    // The content width may be rounded up, so the middles are compared to within a point.
    EXPECT_NEAR(middle, text->getContentSize().width / 2, 1.f);
    // y grows upwards, so the second line has the smaller position.
    EXPECT_LT(second->getPositionY(), text->getLabels().front()->getPositionY());
}
