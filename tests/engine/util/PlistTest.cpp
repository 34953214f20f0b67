/*
 * Checks the property list reader and the helpers beside it: brace-form pairs and rectangles,
 * inflating and base64. The reader fails as a whole, giving a value of kind none, whereas reading
 * a member of a good tree is lenient and takes a fallback. The tests therefore check the kind of
 * the root first where members follow, and then read them by key.
 */
#include "engine/util/Plist.h"
#include "engine/base/Geometry.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace eng;

TEST(Plist, ReadsEveryValueKind) {
    PlistValue root = PlistValue::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment -->
<dict>
    <key>name</key><string>a &amp; b &lt;c&gt; &#x263A;</string>
    <key>count</key><integer>42</integer>
    <key>speed</key><real>-1.5</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>bytes</key><data>aGVsbG8=</data>
    <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
    <key>empty</key><string></string>
</dict>
</plist>)");
    ASSERT_TRUE(root.isDict());
    // Named and numeric entities are both decoded; U+263A is E2 98 BA in UTF-8.
    EXPECT_EQ(root["name"].asString(), "a & b <c> \xE2\x98\xBA");
    EXPECT_EQ(root["count"].asInteger(), 42);
    EXPECT_DOUBLE_EQ(root["speed"].asReal(), -1.5);
    EXPECT_TRUE(root["on"].asBool());
    // The fallback is true, so a false result shows that the stored value was read.
    EXPECT_FALSE(root["off"].asBool(true));
    EXPECT_EQ(std::string(root["bytes"].asData().begin(), root["bytes"].asData().end()), "hello");
    ASSERT_EQ(root["list"].asArray().size(), 3u);
    EXPECT_EQ(root["list"].asArray()[1].asString(), "two");
    // An empty string that is present counts as a value, so the fallback is not used.
    EXPECT_EQ(root["empty"].asString("x"), "");
    // Lenient reading: missing members and wrong types give the fallback.
    EXPECT_EQ(root["missing"].asInteger(7), 7);
    EXPECT_EQ(root["list"].asReal(2.5), 2.5);
    // An integer can be read as a real; only kinds that do not convert, such as the array above,
    // give the fallback.
    EXPECT_EQ(root["count"].asReal(), 42.0);
}

TEST(Plist, MalformedTextIsNone) {
    // In order: nothing at all, a key without a value, crossed tags, plain words and an unknown
    // element.
    for (const char* text : {"", "<plist><dict><key>a</key></dict></plist>", "<plist><string>x</plist>",
                             "not xml", "<plist><dict><key>a</key><bogus/></dict></plist>"})
        EXPECT_TRUE(PlistValue::parse(text).isNone()) << text;
}

TEST(Plist, PairsAndRectsInTexturePackerForm) {
    // Left unset until a parse succeeds, so they are read only after an ASSERT_TRUE.
    float x, y, w, h;
    ASSERT_TRUE(parsePlistRect("{{2,4},{30,-5.5}}", x, y, w, h));
    EXPECT_EQ(Rect(x, y, w, h), Rect(2.f, 4.f, 30.f, -5.5f));
    // Spaces around the numbers and the comma are allowed.
    ASSERT_TRUE(parsePlistPair("{ 1.5 , -2 }", x, y));
    EXPECT_EQ(Vec2(x, y), Vec2(1.5f, -2.f));
    // A lone pair is not taken for a rectangle with its size left out.
    EXPECT_FALSE(parsePlistRect("{1,2}", x, y, w, h));
    EXPECT_FALSE(parsePlistPair("", x, y));
}

TEST(Plist, InflatesGzipAndZlibAndRejectsGarbage) {
    std::string text = "particles particles particles";
    // In zlib, 15 asks for the largest window with a zlib header, and adding 16 writes a gzip
    // header instead. inflateData is not told which one it gets.
    for (int windowBits : {15, 15 + 16}) {
        z_stream stream{};
        ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::vector<uint8_t> packed(256);
        stream.next_in = reinterpret_cast<Bytef*>(text.data());
        stream.avail_in = uInt(text.size());
        stream.next_out = packed.data();
        stream.avail_out = uInt(packed.size());
        // Z_STREAM_END means the whole text went into the buffer in one call; with too little room
        // deflate would return another code.
        ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        // Cut to the bytes written, or the unused zeros of the 256 would follow the stream.
        packed.resize(stream.total_out);
        deflateEnd(&stream);
        std::vector<uint8_t> out;
        ASSERT_TRUE(inflateData(packed, out)) << windowBits;
        EXPECT_EQ(std::string(out.begin(), out.end()), text);
        // Half a stream starts with a good header but never reaches its end, and that has to count
        // as failure.
        packed.resize(packed.size() / 2);
        EXPECT_FALSE(inflateData(packed, out)) << "truncated";
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(inflateData({1, 2, 3, 4}, out));
    EXPECT_FALSE(decodeBase64("ab$c", out));
}

TEST(Plist, RefusesNestingDeeperThanSixtyFour) {
    // Even levels are arrays and odd ones dictionaries, closed in reverse order. A depth of 2
    // gives an array holding a dictionary whose key k is true.
    auto nested = [](int depth) {
        std::string text = "<plist>";
        for (int i = 0; i < depth; ++i)
            text += i % 2 ? "<dict><key>k</key>" : "<array>";
        text += "<true/>";
        for (int i = depth - 1; i >= 0; --i)
            text += i % 2 ? "</dict>" : "</array>";
        return text + "</plist>";
    };
    // The limit counts containers: 64 of them around a plain value are still read, and one more is
    // refused. The outermost is level 0, hence an array.
    EXPECT_TRUE(PlistValue::parse(nested(64)).isArray());
    EXPECT_TRUE(PlistValue::parse(nested(65)).isNone());
    EXPECT_TRUE(PlistValue::parse(nested(100000)).isNone()); // ran out of stack before
}

TEST(Plist, RealsBeyondTheIntegerRangeReadAsItsEnds) {
    // Found by fuzzing: a particle file's real of 1e300 read as an integer.
    PlistValue root = PlistValue::parse("<plist><dict><key>big</key><real>1e300</real><key>small</key>"
                                        "<real>-1e300</real><key>nan</key><string>nan</string>"
                                        "<key>text</key><string>3.9</string></dict></plist>");
    ASSERT_TRUE(root.isDict());
    // Converting a double that does not fit is undefined in C++, so the reader has to compare with
    // the range before it converts.
    EXPECT_EQ(root["big"].asInteger(), INT64_MAX);
    EXPECT_EQ(root["small"].asInteger(), INT64_MIN);
    // Not a number has no nearest integer, so it gives the fallback and not an end of the range.
    EXPECT_EQ(root["nan"].asInteger(7), 7);
    // A string holding a number is read too, with its fraction cut off and not rounded.
    EXPECT_EQ(root["text"].asInteger(), 3);
}
