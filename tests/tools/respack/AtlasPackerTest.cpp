// The resource packer: packing, edge extrusion, the plist it writes, templates, manifests, and that the
// same sources always give the same bytes.
#include "tools/respack/AtlasPacker.h"
#include "tools/respack/AtlasWriter.h"
#include "tools/respack/FrameRenderer.h"
#include "tools/respack/Manifest.h"
#include "tools/respack/ResourceBuilder.h"
#include "tools/respack/SvgTemplate.h"

#include "tests/support/TempDir.h"

#include <array>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace respack;

namespace {

// Alpha is 255 everywhere, so a frame made here has no margin to trim and counts as opaque over
// its whole area. Tests that need see-through pixels start from a plain Image(w, h) instead.
Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return image;
}

// Binary mode keeps line endings as they are on disk, which the byte-for-byte comparisons rely on.
// A file that cannot be opened gives an empty string and no error, so a caller comparing two files
// has to check for emptiness itself.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(AtlasPacker, PlacesEveryRectangleInsideWithoutOverlapIncludingPadding) {
    std::vector<std::pair<int, int>> sizes;
    // The multipliers scatter the sizes without a random generator, so a failure repeats on the
    // next run. Widths fall in 10 to 99 and heights in 8 to 77: i = 1 gives 47 x 61, i = 2 gives
    // 84 x 44.
    for (int i = 0; i < 60; ++i)
        sizes.emplace_back(10 + (i * 37) % 90, 8 + (i * 53) % 70);
    AtlasPacker packer;
    ASSERT_TRUE(packer.pack(sizes, 2, 2048));
    // n & (n - 1) clears the lowest set bit, so it is zero for a power of two: 256 & 255 is 0,
    // while 384 & 383 is 256. It is zero for 0 as well, but a side of 0 would fail the bounds
    // checks below.
    EXPECT_EQ(packer.width() & (packer.width() - 1), 0) << "power-of-two width";
    EXPECT_EQ(packer.height() & (packer.height() - 1), 0) << "power-of-two height";
    // Placements come back in the order of the sizes handed in, so p[i] belongs to sizes[i],
    // whatever order the packer works in.
    const auto& p = packer.placements();
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A placement is the corner of the frame itself, not of its padded box, so the padding of
        // 2 has to fit between it and the texture's edge.
        EXPECT_GE(p[i].x, 2);
        EXPECT_GE(p[i].y, 2);
        EXPECT_LE(p[i].x + sizes[i].first + 2, packer.width());
        EXPECT_LE(p[i].y + sizes[i].second + 2, packer.height());
        // Each pair is looked at once. Both frames bring their own padding, so neighbours lie at
        // least 4 pixels apart: a frame 10 wide at x = 2 ends at 12, its padded box at 14, and the
        // next frame to its right can start at 16.
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            // Padded boxes may touch but not overlap.
            bool apart =
                p[i].x + sizes[i].first + 2 <= p[j].x - 2 || p[j].x + sizes[j].first + 2 <= p[i].x - 2 ||
                p[i].y + sizes[i].second + 2 <= p[j].y - 2 || p[j].y + sizes[j].second + 2 <= p[i].y - 2;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

TEST(AtlasPacker, RefusesWhatDoesNotFit) {
    AtlasPacker packer;
    // Padding counts on both sides: 300 + 2 + 2 = 304, wider than 256, although the height would
    // fit easily.
    EXPECT_FALSE(packer.pack({{300, 10}}, 2, 256));
    // Each padded box is 204 square, so a 512 texture holds two across and two down (408 each
    // way). The fifth has no room, and the whole call fails.
    EXPECT_FALSE(packer.pack({{200, 200}, {200, 200}, {200, 200}, {200, 200}, {200, 200}}, 2, 512));
    // The exact fit: 252 + 2 + 2 = 256. The limit is inclusive, so a bounds check that used "less
    // than" would break here.
    EXPECT_TRUE(packer.pack({{252, 252}}, 2, 256));
}

// A frame moved to another sheet: the old sheet keeps a gap of its size, so every other frame stays where
// it was and nothing is drawn or named there; the new sheet places it where it was, as a power of two.
// A placed frame that meets a packed one, or reaches past the widest texture, is refused.
TEST(AtlasWriter, GapsKeepTheOtherFramesInPlaceAndPlacedFramesKeepTheirPlace) {
    // Reads a frame's top left corner out of the plist text. A name that is not listed gives (-1,
    // -1), which cannot be mistaken for a real place because packed frames start at 2 or beyond.
    auto frameAt = [](const std::string& plist, const std::string& name) {
        std::smatch m;
        const std::regex entry("<key>" + name + R"(</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\})");
        return std::regex_search(plist, m, entry) ? std::pair{std::stoi(m[1]), std::stoi(m[2])} : std::pair{-1, -1};
    };
    const Image moved = solid(20, 20, 0, 255, 0);
    std::vector<NamedImage> before{{"a.png", solid(30, 10, 255, 0, 0)}, {"moved.png", moved},
                                   {"b.png", solid(12, 12, 0, 0, 255)}, {"c.png", solid(8, 30, 9, 9, 9)}};
    std::vector<NamedImage> after = before;
    // The gap takes the same slot in the list and the same 20 x 20 size as the frame it replaces,
    // so the packer gets the same sizes in the same order. Removing the entry instead would let
    // the later frames shift.
    after[1] = NamedImage{"", Image(20, 20)};
    after[1].gap = true;
    Image atlasBefore, atlasAfter;
    std::string plistBefore, plistAfter, error;
    ASSERT_TRUE(AtlasWriter::compose(before, "t.png", 256, atlasBefore, plistBefore, error)) << error;
    ASSERT_TRUE(AtlasWriter::compose(after, "t.png", 256, atlasAfter, plistAfter, error)) << error;
    for (const char* name : {"a.png", "b.png", "c.png"})
        EXPECT_EQ(frameAt(plistAfter, name), frameAt(plistBefore, name)) << name;
    EXPECT_EQ(frameAt(plistAfter, "moved.png").first, -1);
    EXPECT_EQ(plistAfter.find("<key></key>"), std::string::npos) << "a gap is not named";
    // The place is taken from the sheet packed before the move, since that is where the gap must
    // lie. Five pixels in from its corner is clear of the two pixels that neighbouring frames
    // extrude into their own padding.
    const auto [mx, my] = frameAt(plistBefore, "moved.png");
    EXPECT_EQ(atlasAfter.pixel(mx + 5, my + 5)[3], 0) << "a gap is not drawn";

    NamedImage placed{"moved.png", moved};
    // With this flag x and y are used as given rather than chosen by the packer, which is how a
    // frame keeps its coordinates when it is alone on a new sheet.
    placed.placed = true;
    placed.x = mx, placed.y = my;
    Image home;
    std::string homePlist;
    ASSERT_TRUE(AtlasWriter::compose({placed}, "h.png", 256, home, homePlist, error)) << error;
    EXPECT_EQ(frameAt(homePlist, "moved.png"), std::pair(mx, my));
    EXPECT_EQ(home.width() & (home.width() - 1), 0);
    EXPECT_EQ(home.height() & (home.height() - 1), 0);
    // The sheet has to reach past the frame's right edge and its padding: 20 + 2 = 22 beyond mx.
    // Its size follows from where the frame lies, not just from how big it is.
    EXPECT_GE(home.width(), mx + 22);
    EXPECT_EQ(home.pixel(mx, my)[1], 255);

    std::vector<NamedImage> clash{before[0], placed};
    clash[1].x = 2, clash[1].y = 2; // where the first packed frame goes
    // The first entry is still packed and the second is fixed at (2, 2), so their boxes meet. The
    // error has to speak of the placed frame, which tells this refusal from a sheet that is simply
    // full.
    EXPECT_FALSE(AtlasWriter::compose(clash, "t.png", 256, home, homePlist, error));
    EXPECT_NE(error.find("placed frame"), std::string::npos) << error;
    // 250 + 20 + 2 = 272, past the limit of 256.
    placed.x = 250;
    EXPECT_FALSE(AtlasWriter::compose({placed}, "t.png", 256, home, homePlist, error));
}

// `height used`: the power-of-two layout cut below its last row, the frames where they were.
TEST(AtlasPacker, ExactHeightCutsTheLayoutBelowItsLastRow) {
    const std::vector<std::pair<int, int>> sizes{{100, 40}, {60, 30}, {50, 70}};
    AtlasPacker pot, exact;
    ASSERT_TRUE(pot.pack(sizes, 2, 1024));
    // The last argument asks for the exact height. Everything else matches the call above, so a
    // difference between the two results comes from that flag alone.
    ASSERT_TRUE(exact.pack(sizes, 2, 1024, {}, true));
    EXPECT_EQ(exact.width(), pot.width());
    // The expected height is worked out from the power-of-two layout: the lowest frame edge plus
    // its bottom padding. A frame 70 high at y = 2 would end at 2 + 70 + 2 = 74. The tallest frame
    // need not be the one that ends lowest, hence the maximum over all three.
    int bottom = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(exact.placements()[i].x, pot.placements()[i].x);
        EXPECT_EQ(exact.placements()[i].y, pot.placements()[i].y);
        bottom = std::max(bottom, pot.placements()[i].y + sizes[i].second + 2);
    }
    EXPECT_EQ(exact.height(), bottom);
    // Without this check the test would also pass on sizes whose used height happened to be a
    // power of two, where cutting changes nothing.
    EXPECT_LT(exact.height(), pot.height());
}

TEST(AtlasWriter, ExtrudesEdgesIntoThePaddingAndListsEveryFrame) {
    Image red = solid(5, 3, 255, 0, 0);
    // Green becomes 200 while red stays 255, so this pixel can be told from the rest by its green
    // channel. In a frame of one colour, an extrusion that copied the wrong edge pixel would go
    // unnoticed.
    red.pixel(4, 2)[1] = 200; // a distinct bottom-right corner
    // The names are part of the test: the slash has to stay in the key as it is, and the ampersand
    // has to be escaped for XML.
    std::vector<NamedImage> frames{{"a/red.png", red}, {"b&blue.png", solid(7, 7, 0, 0, 255)}};
    Image atlas;
    std::string plist, error;
    ASSERT_TRUE(AtlasWriter::compose(frames, "t.png", 256, atlas, plist, error)) << error;

    std::smatch m;
    ASSERT_TRUE(std::regex_search(plist, m,
                                  std::regex(R"(<key>a/red.png</key>\s*<dict>\s*<key>frame</key>\s*)"
                                             R"(<string>\{\{(\d+),(\d+)\},\{5,3\}\}</string>)")))
        << plist;
    int x = std::stoi(m[1]), y = std::stoi(m[2]);
    // Inside, the frame itself; the two pixels outside each edge repeat the edge.
    EXPECT_EQ(atlas.pixel(x, y)[0], 255);
    // Two pixels up and left of the frame, the far corner of its padding. Filled padding keeps
    // texture filtering at a frame's border from blending in transparent or foreign pixels.
    EXPECT_EQ(atlas.pixel(x - 2, y - 2)[0], 255);
    // The frame's last pixel is at (x + 4, y + 2), so this is two further in both directions and
    // has to repeat the corner pixel with green 200.
    EXPECT_EQ(atlas.pixel(x + 6, y + 4)[1], 200) << "corner extruded diagonally";
    EXPECT_EQ(atlas.pixel(x + 4, y + 4)[1], 200) << "bottom edge extruded down";
    EXPECT_NE(plist.find("<key>b&amp;blue.png</key>"), std::string::npos);
    // The newline and the eight spaces are matched literally, so this check and the next also hold
    // the writer to its indentation.
    EXPECT_NE(plist.find("<key>textureFileName</key>\n        <string>t.png</string>"), std::string::npos);
    EXPECT_NE(plist.find("<key>format</key>\n        <integer>2</integer>"), std::string::npos);
    // An untrimmed frame covers its whole picture, so the rectangle starts at 0,0. The frame
    // string has the same {7,7} size but cannot match by mistake, since padding keeps its corner
    // at 2 or more.
    EXPECT_NE(plist.find("<string>{{0,0},{7,7}}</string>"), std::string::npos) << "sourceColorRect";
}

// A trimmed frame keeps only the rectangle of its pixels that show, and says where it lies in the whole
// picture: sourceColorRect from the top left, offset of the centres with y up, the whole size. One that
// shows nothing stays whole; one without trim stays whole too.
TEST(AtlasWriter, TrimsSeeThroughMarginsAndSaysWhereTheRestLies) {
    Image dog(10, 8); // transparent but for a 3 x 2 block at (5, 1) and one pixel at (2, 2)
    for (auto [x, y] : {std::pair{5, 1}, {6, 1}, {7, 1}, {5, 2}, {6, 2}, {7, 2}, {2, 2}}) {
        uint8_t* p = dog.pixel(x, y);
        p[0] = 200, p[3] = 255;
    }
    // The third field asks for trimming. The same picture goes in with and without it, so the two
    // entries differ by that choice alone.
    std::vector<NamedImage> frames{{"dog.png", dog, true}, {"empty.png", Image(4, 6), true},
                                   {"whole.png", dog, false}};
    Image atlas;
    std::string plist, error;
    ASSERT_TRUE(AtlasWriter::compose(frames, "t.png", 256, atlas, plist, error)) << error;
    // Cuts out one frame's part of the plist, from its key to the next closing dict tag, so that
    // another frame's values cannot satisfy a check. A missing name gives an empty string, in
    // which none of the expected text is found.
    auto entry = [&plist](const std::string& name) {
        const size_t at = plist.find("<key>" + name + "</key>");
        return at == std::string::npos ? std::string() : plist.substr(at, plist.find("</dict>", at) - at);
    };
    const std::string trimmed = entry("dog.png");
    std::smatch m;
    // The showing pixels span x 2 to 7 and y 1 to 2, hence 6 x 2. The sourceColorRect has that
    // size too, but frame is the first key in the dict, so the search captures the place in the
    // atlas.
    ASSERT_TRUE(std::regex_search(trimmed, m, std::regex(R"(\{\{(\d+),(\d+)\},\{6,2\}\})"))) << trimmed;
    EXPECT_NE(trimmed.find("<string>{{2,1},{6,2}}</string>"), std::string::npos) << "sourceColorRect";
    // Centre (5, 2) against (5, 4) in the whole picture: 0 across, 2 up.
    EXPECT_NE(trimmed.find("<key>offset</key>\n            <string>{0,2}</string>"), std::string::npos);
    EXPECT_NE(trimmed.find("<key>sourceSize</key>\n            <string>{10,8}</string>"), std::string::npos);
    const int x = std::stoi(m[1]), y = std::stoi(m[2]);
    // Atlas positions are source positions less the trimmed corner (2, 1): the lone pixel at (2,
    // 2) lands on (0, 1), and the block's corner at (5, 1) on (3, 0).
    EXPECT_EQ(atlas.pixel(x, y + 1)[3], 255) << "the lone pixel, at the trimmed frame's left";
    EXPECT_EQ(atlas.pixel(x + 3, y)[3], 255) << "the block, three pixels right of it";
    // Source pixel (3, 1) is see-through but inside the rectangle. Trimming removes outer margins
    // and leaves holes like this one alone.
    EXPECT_EQ(atlas.pixel(x + 1, y)[3], 0);
    EXPECT_NE(entry("empty.png").find("<string>{{0,0},{4,6}}</string>"), std::string::npos);
    EXPECT_NE(entry("whole.png").find("<string>{{0,0},{10,8}}</string>"), std::string::npos);
    EXPECT_NE(entry("whole.png").find("<string>{0,0}</string>"), std::string::npos) << "no offset";
}

// The largest rectangle of wholly opaque pixels, found exactly and the same way every time; the plist
// names it for a frame with see-through pixels, says `opaque` for a frame without, and names none when it
// is too thin to matter.
TEST(AtlasWriter, FindsEachFramesLargestOpaqueRectangle) {
    // '#' opaque, '.' transparent, '+' nearly opaque (254).
    auto picture = [](std::vector<std::string> rows) {
        // The first row sets the width, so the other rows must be at least as long. Colour is left
        // alone because the search goes by alpha.
        Image image(int(rows[0].size()), int(rows.size()));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.pixel(x, y)[3] = rows[size_t(y)][size_t(x)] == '#' ? 255 : rows[size_t(y)][size_t(x)] == '+' ? 254 : 0;
        return image;
    };
    struct Case {
        std::vector<std::string> rows;
        // In the order x, y, width, height. All four are 0 when no pixel is fully opaque.
        std::array<int, 4> expected;
    };
    // Areas decide. In the fourth case the column is 1 x 5 = 5 and the bottom row 6 x 1 = 6, so
    // the row wins. In the fifth, the pixel of alpha 254 counts as a hole and leaves 2 x 3 = 6 on
    // its left against 3 x 3 = 9 on its right. In the last, the 4 x 4 block of 16 beats the full
    // row of 6.
    const Case cases[] = {
        {{"....", "...."}, {0, 0, 0, 0}},
        {{"###", "###"}, {0, 0, 3, 2}},
        {{"#...", ".###", ".###", "...."}, {1, 1, 3, 2}},
        // A tall thin run loses to a wider, shorter one of larger area.
        {{"#.....", "#.....", "#.....", "#.....", "######"}, {0, 4, 6, 1}},
        // A hole splits the area: the larger side wins.
        {{"######", "##+###", "######"}, {3, 0, 3, 3}},
        // Equal areas: the first, top down.
        {{"##..", "....", "..##"}, {0, 0, 2, 1}},
        {{".####.", ".####.", "######", ".####."}, {1, 0, 4, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtlasWriter::largestOpaqueRect(picture(c.rows)), c.expected) << c.rows[0];

    // The panel's opaque part is 6 x 4 inside a see-through border. The thin frame has a larger
    // span of 8 but a single row, so it separates the thinness rule from a rule about width.
    Image panel = picture({"........", ".######.", ".######.", ".######.", ".######.", "........"});
    Image thin = picture({"........", "########", "........", "........"});
    std::vector<NamedImage> frames{{"panel.png", panel}, {"thin.png", thin}, {"full.png", solid(4, 4, 9, 9, 9)}};
    Image atlas;
    std::string plist, error;
    ASSERT_TRUE(AtlasWriter::compose(frames, "t.png", 256, atlas, plist, error)) << error;
    auto entry = [&plist](const std::string& name) {
        const size_t at = plist.find("<key>" + name + "</key>");
        return at == std::string::npos ? std::string() : plist.substr(at, plist.find("</dict>", at) - at);
    };
    EXPECT_NE(entry("panel.png").find("<key>opaqueRect</key>\n            <string>{{1,1},{6,4}}</string>"),
              std::string::npos)
        << entry("panel.png");
    // The closing tag belongs in the search, because "opaque" alone also matches the start of
    // "opaqueRect".
    EXPECT_EQ(entry("panel.png").find("<key>opaque</key>"), std::string::npos);
    // Here the bare word is searched on purpose: finding neither key is the point.
    EXPECT_EQ(entry("thin.png").find("opaque"), std::string::npos) << "one row high: not named";
    EXPECT_NE(entry("full.png").find("<key>opaque</key>\n            <true/>"), std::string::npos);
    EXPECT_EQ(entry("full.png").find("opaqueRect"), std::string::npos);
}

TEST(SvgTemplate, FillsPlaceholders) {
    // A value may carry a filter of its own: gray holds "#FF0000|gray", and {{gray}} gives the
    // filtered colour, not that text. A value that is neither number nor colour, such as word,
    // passes through unchanged.
    Params params{
        {"w", "64"}, {"h", "30"}, {"color", "#30AAFF"}, {"gray", "#FF0000|gray"}, {"word", "round"}};
    // Division keeps fractions: (64 + 30) / 4 is 23.5. The light filter moves each channel towards
    // 255 and dark towards 0. With 0.5, light takes 0x30 from 48 to 151.5 and 0xAA from 170 to
    // 212.5; the expected 0x98 and 0xD4 are 152 and 212, so halves land on the even number.
    const std::pair<const char*, const char*> cases[] = {
        {"{{w}}", "64"},
        {"{{w - 8}}", "56"},
        {"{{(w + h) / 4}}", "23.5"},
        {"{{h*2-1}}", "59"},
        {"{{-w}}", "-64"},
        {"{{word}}", "round"},
        {"{{color}}", "#30AAFF"},
        {"{{color|light(0.5)}}", "#98D4FF"},
        {"{{color | dark(0.5)}}", "#185580"},
        {"{{color|alpha(0.5)}}", "rgba(48,170,255,0.5)"},
        {"{{gray}}", "#9D9D9D"},
        {"a{{w}}b{{h}}c", "a64b30c"},
    };
    for (auto [text, expected] : cases) {
        std::string out, error;
        EXPECT_TRUE(SvgTemplate::expand(text, params, out, error)) << text << ": " << error;
        EXPECT_EQ(out, expected) << text;
    }
}

TEST(SvgTemplate, NamesWhatItCannotFill) {
    // In {{w|glow}} both halves are wrong, since w is 4 and no filter is called glow. The colour
    // is complained about first, so the unknown filter shows up only once the value is a colour,
    // as in the next case.
    const std::pair<const char*, const char*> cases[] = {
        {"{{size}}", "unknown parameter size"},
        {"{{w|glow}}", "needs a #RRGGBB colour"},
        {"{{color|glow}}", "unknown filter glow"},
        {"{{w + }}", "cannot read"},
        {"{{w", "unclosed"},
    };
    for (auto [text, message] : cases) {
        // Fresh strings for each case, so a message left by the previous one cannot make this one
        // pass.
        std::string out, error;
        EXPECT_FALSE(SvgTemplate::expand(text, {{"w", "4"}, {"color", "#000000"}}, out, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
    }
}

TEST(Manifest, ReadsDefaultsReferencesAndEntries) {
    Manifest m;
    std::string error;
    // A '#' inside a value, as in blue=#30AAFF, belongs to the value, while one that stands after
    // a space starts a comment. Both forms appear here because the parser has to tell them apart.
    ASSERT_TRUE(Manifest::parse("# comment\nsheet res/x\nmax-width 512\nset blue=#30AAFF\n"
                                "frame a.png a.svg color=$blue|gray size=3  # trailing comment\n"
                                "image res/b.png b.px\n",
                                "dir", m, error))
        << error;
    EXPECT_EQ(m.sheet, "res/x");
    EXPECT_EQ(m.maxWidth, 512);
    ASSERT_EQ(m.entries.size(), 2u);
    // Parsing puts the value in place of $blue and leaves the filter after it as text. Applying
    // filters is the template's work, when it expands the placeholder.
    EXPECT_EQ(m.entries[0].params.at("color"), "#30AAFF|gray");
    EXPECT_EQ(m.entries[0].params.at("size"), "3");
    // A name given by a set line also reaches the frame's own parameters, so a template can use it
    // without the frame line passing it on.
    EXPECT_EQ(m.entries[0].params.at("blue"), "#30AAFF");
    EXPECT_EQ(m.entries[1].kind, ManifestEntry::kImage);
    // Comment lines count too, so the number matches what an editor shows: the image line is the
    // sixth.
    EXPECT_EQ(m.entries[1].line, 6);
}

TEST(Manifest, ReadsPlacesGapsAndTheUsedHeight) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(Manifest::parse("sheet res/x\nheight used\nframe a.png ../y/a.svg at=406,2\ngap 130x120\n", "dir",
                                m, error))
        << error;
    EXPECT_TRUE(m.exactHeight);
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_TRUE(m.entries[0].placed);
    EXPECT_EQ(m.entries[0].x, 406);
    EXPECT_EQ(m.entries[0].y, 2);
    // For a gap, x and y hold its width and height, not a place. Code that reads them has to look
    // at the kind first.
    EXPECT_EQ(m.entries[1].kind, ManifestEntry::kGap);
    EXPECT_EQ(m.entries[1].x, 130);
    EXPECT_EQ(m.entries[1].y, 120);
}

TEST(Manifest, RejectsBrokenLines) {
    const std::pair<const char*, const char*> cases[] = {
        {"sheet s\nframe a.png a.svg\nframe a.png b.svg\n", "line 3: duplicate name a.png"},
        {"sheet s\nframe a.png a.svg color=$nope\n", "line 2: unknown reference $nope"},
        {"sheet s\nframe a.png a.svg broken\n", "expected key=value"},
        {"frame a.png a.svg\n", "frames without a sheet line"},
        {"sheet s\nsprite a.png\n", "line 2: cannot read"},
        {"sheet s\nmax-width wide\n", "line 2: max-width must be a number"},
        {"sheet s\nframe a.png a.svg at=4\n", "line 2: at= needs a frame's place"},
        {"sheet s\nframe a.png a.svg at=-1,3\n", "line 2: at= needs a frame's place"},
        {"image a.png a.svg at=1,3\n", "line 1: at= needs a frame's place"},
        {"sheet s\ngap 12\n", "line 2: gap needs a size"},
        {"sheet s\ngap 0x5\n", "line 2: gap needs a size"},
    };
    for (auto [text, message] : cases) {
        Manifest m;
        std::string error;
        EXPECT_FALSE(Manifest::parse(text, ".", m, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
    }
}

TEST(FrameRenderer, DrawsPixelGridsAtTheirScale) {
    Image image;
    std::string error;
    // Palette lines come first, then the divider, then the rows, one character to a cell. Two
    // cells by two at scale 3 give 6 x 6 pixels: k fills x 3 to 5 and y 0 to 2, w fills x 0 to 2
    // and y 3 to 5. The second row is one cell short, which leaves the bottom right cell empty.
    ASSERT_TRUE(FrameRenderer::renderPixelGrid("k #102030\nw #FFFFFF80\n---\n.k\nw\n", 3, image, error))
        << error;
    ASSERT_EQ(image.width(), 6);
    ASSERT_EQ(image.height(), 6);
    EXPECT_EQ(image.pixel(0, 0)[3], 0) << "'.' is transparent";
    EXPECT_EQ(image.pixel(5, 2)[0], 0x10);
    EXPECT_EQ(image.pixel(3, 0)[2], 0x30);
    // The fourth pair of hex digits is alpha; k has none and comes out opaque or not by the
    // renderer's default, which is not checked here.
    EXPECT_EQ(image.pixel(2, 5)[3], 0x80);
    EXPECT_EQ(image.pixel(4, 4)[3], 0) << "short rows are padded with transparency";
    // x is not in the palette. The message has to name the character, so that a typo in a large
    // grid can be found.
    EXPECT_FALSE(FrameRenderer::renderPixelGrid("k #102030\n---\nkx\n", 1, image, error));
    EXPECT_NE(error.find("'x'"), std::string::npos) << error;
}

TEST(FrameRenderer, RendersSvgAtItsOwnSizeWithStraightAlpha) {
    Image image;
    std::string error;
    ASSERT_TRUE(FrameRenderer::renderSvg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
        R"(<rect width="10" height="10" fill="#FF8000"/><rect x="10" width="10" height="10" fill="#FF8000" )"
        R"(fill-opacity="0.5"/></svg>)",
        image, error))
        << error;
    ASSERT_EQ(image.width(), 20);
    ASSERT_EQ(image.height(), 10);
    EXPECT_EQ(image.pixel(5, 5)[0], 255);
    EXPECT_EQ(image.pixel(5, 5)[1], 128);
    // Half of 255 is 127.5, so either neighbour is accepted.
    EXPECT_NEAR(image.pixel(15, 5)[3], 128, 1);
    // The fill's green is 0x80 = 128. Premultiplied by the half alpha it would read about 64, far
    // outside the tolerance, which is there for rounding when the alpha is divided back out.
    EXPECT_NEAR(image.pixel(15, 5)[1], 128, 2) << "colour is not premultiplied";
    EXPECT_FALSE(FrameRenderer::renderSvg("<svg", image, error));
}

// The same sources give the same bytes: two runs of the packer on the game's own largest sheet, and the
// build's copy of it.
TEST(ResourceBuilder, SameSourcesGiveTheSameBytes) {
    Manifest manifest;
    std::string error;
    fs::path source = fs::path(TESSALY_SOURCE_DIR) / "assets/sheets/v2/sheet.txt";
    ASSERT_TRUE(Manifest::load(source.string(), manifest, error)) << error;
    testsupport::TempDir first, second;
    // Each run has its own builder and folder, so nothing kept from the first can help the second
    // agree with it.
    for (const auto* dir : {&first, &second}) {
        ResourceBuilder builder;
        ASSERT_TRUE(builder.render(manifest, error)) << error;
        ASSERT_TRUE(builder.write(manifest, dir->path().string(), error)) << error;
    }
    for (const char* file : {"res/v2.png", "res/v2.plist"}) {
        std::string a = readFile(first.path() / file);
        // Missing files read as empty strings, and two of those would compare equal.
        ASSERT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, readFile(second.path() / file)) << file;
        // This compares with the folder the build filled, so its resources must be up to date with
        // the sources when the test runs.
        EXPECT_EQ(a, readFile(fs::path(TESSALY_RES_DIR) / file)) << file << " differs from the build's";
    }
}

// A loose image asked for its opaque rectangle gets "NAME.rect" beside it, "0 0 0 0" when it has none;
// one not asked gets no file.
TEST(ResourceBuilder, WritesALooseImagesOpaqueRectangleWhenAsked) {
    testsupport::TempDir sources, out;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the builder reads it.
    std::ofstream(sources.path() / "ring.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
        << R"(<rect width="40" height="30" fill="#ff0000" fill-opacity="0.5"/>)"
        << R"(<rect x="6" y="4" width="20" height="18" fill="#00ff00"/></svg>)";
    std::ofstream(sources.path() / "glass.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
        << R"(<rect width="8" height="8" fill="#0000ff" fill-opacity="0.5"/></svg>)";
    Manifest manifest;
    std::string error;
    // Sources are looked up in the folder passed to parse, while the image names are paths below
    // the folder passed to write. The third line draws the same ring as the first, so the missing
    // option is what decides that no rectangle file appears.
    ASSERT_TRUE(Manifest::parse("image bg/ring.png ring.svg opaque-rect=1\n"
                                "image bg/glass.png glass.svg opaque-rect=1\n"
                                "image bg/plain.png ring.svg\n",
                                sources.path().string(), manifest, error))
        << error;
    ResourceBuilder builder;
    ASSERT_TRUE(builder.render(manifest, error)) << error;
    ASSERT_TRUE(builder.write(manifest, out.path().string(), error)) << error;
    // The rectangle is x, y, width, height: the solid green part, not the half-transparent ground
    // of 40 x 30 around it.
    EXPECT_EQ(readFile(out.path() / "bg/ring.png.rect"), "6 4 20 18\n");
    EXPECT_EQ(readFile(out.path() / "bg/glass.png.rect"), "0 0 0 0\n");
    EXPECT_FALSE(fs::exists(out.path() / "bg/plain.png.rect"));
}

TEST(Image, NineSliceKeepsCornersAndStretchesTheCentre) {
    // A 5 x 5 image: red corners (2 x 2), blue everywhere else; centre (2, 2, 1, 1).
    Image image = solid(5, 5, 0, 0, 255);
    // Only red is raised, so the corners are really (255, 0, 255). The checks below read the red
    // channel, which is 255 in a corner and 0 elsewhere.
    for (int y : {0, 1, 3, 4})
        for (int x : {0, 1, 3, 4})
            image.pixel(x, y)[0] = 255;
    // The first four numbers are the centre in the source, the last two the new size. The borders
    // stay 2 wide on each side (5 - 2 - 1 = 2 on the right), so the centre grows to 20 - 4 = 16
    // across and 9 - 4 = 5 down: x 2 to 17, y 2 to 6.
    Image big = image.sliced(2, 2, 1, 1, 20, 9);
    ASSERT_EQ(big.width(), 20);
    ASSERT_EQ(big.height(), 9);
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {18, 0}, {19, 8}, {0, 7}})
        EXPECT_EQ(big.pixel(x, y)[0], 255) << x << "," << y;
    // These points lie just inside the stretched parts: x = 17 is the last column before the right
    // corners and y = 6 the last row before the bottom ones. A corner stretched by a single pixel
    // would turn one of them red.
    for (auto [x, y] : {std::pair{2, 0}, {10, 4}, {17, 8}, {0, 2}, {19, 6}})
        EXPECT_EQ(big.pixel(x, y)[0], 0) << x << "," << y;
}
