// A label draws only the part of its texture with ink: the same pixels as drawing the whole box, fewer of
// them covered.
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using namespace eng;
using testsupport::OffscreenGL;

namespace {

// Side of the square target in pixels; the placements below centre the text near 128, half of it.
constexpr int kSize = 256;
const char* const kRegular = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

// One way of laying out text. The alignments matter because they decide where in the box the ink
// falls, and so which part of the texture may be skipped.
struct Look {
    const char* name;
    const char* text;
    // A zero leaves that dimension unconstrained: {110, 0} wraps at a width of 110 with free
    // height, and {0, 0} has no fixed box.
    Size box;
    TextHAlignment h;
    TextVAlignment v;
    bool underline;
    bool shrink;
    float size;
};

const Look kLooks[] = {
    {"left top", "Ag left", {200, 60}, TextHAlignment::kLeft, TextVAlignment::kTop, false, false, 24},
    {"centred", "Centre", {200, 60}, TextHAlignment::kCenter, TextVAlignment::kCenter, false, false, 24},
    {"right bottom", "right", {200, 60}, TextHAlignment::kRight, TextVAlignment::kBottom, false, false, 24},
    {"wrapped", "a few words wrap here", {110, 0}, TextHAlignment::kCenter, TextVAlignment::kTop, false, false,
     20},
    {"shrunk", "far too long for the box", {120, 40}, TextHAlignment::kCenter, TextVAlignment::kCenter, false,
     true, 30},
    {"underlined", "link", {150, 50}, TextHAlignment::kCenter, TextVAlignment::kCenter, true, false, 26},
    {"cjk", "你好，小狗", {200, 50}, TextHAlignment::kRight, TextVAlignment::kCenter, false, false, 24},
    {"emoji", "dog \xF0\x9F\x90\xB6", {0, 0}, TextHAlignment::kLeft, TextVAlignment::kTop, false, false, 28},
};

// Builds a new label for a look. The caller has to hold it in a RefPtr or add it to a node if it
// is to be kept.
Label* label(const Look& look) {
    Label* l = Label::createWithTTF(look.text, kRegular, look.size, look.box, look.h, look.v);
    l->enableUnderline(look.underline);
    if (look.shrink)
        l->setOverflow(Label::Overflow::kShrink);
    l->setTextColor(Color4B(250, 240, 120, 255));
    return l;
}

// Where and how the text is drawn; applied alike to the label and to the sprite it is compared
// with.
struct Placement {
    const char* name;
    Vec2 at;
    float scale;
    float rotation;
    uint8_t opacity;
    bool inkOnly; // false: turned, the whole box is drawn
};

// Fractional positions and scales make texture samples fall between texels, where a cut too close
// to the ink would lose its soft edge.
const Placement kPlacements[] = {
    {"on pixels", {128, 128}, 1.f, 0.f, 255, true},
    {"between pixels", {128.5f, 127.3f}, 1.f, 0.f, 255, true},
    {"scaled up", {128.2f, 128.f}, 1.6f, 0.f, 255, true},
    {"scaled down", {127.7f, 128.4f}, 0.55f, 0.f, 200, true},
    {"turned", {128.f, 128.f}, 1.1f, 27.f, 255, false},
};

} // namespace

TEST(LabelInkGL, SamePixelsAsTheWholeBox) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    renderer.setPixelCountingEnabled(true);
    for (const Look& look : kLooks) {
        for (const Placement& place : kPlacements) {
            SCOPED_TRACE(std::string(look.name) + ", " + place.name);
            // Renders one look at one placement, as a whole-box sprite or as the label itself, and
            // returns the picture with its coverage through stats. A fresh root per call keeps one
            // pass from leaving nodes in the other.
            auto frame = [&](bool whole, FrameStats& stats) {
                RefPtr<Node> root(Node::create());
                // The opaque backdrop fills the target in both passes, so the coverage difference
                // comes from the text alone.
                root->addChild(LayerColor::create(Color4B(30, 50, 80, 255), kSize, kSize));
                // Stays alive through the render even when only its texture is drawn and the label
                // is never added to the root.
                RefPtr<Label> text(label(look));
                Node* drawn = text.get();
                if (whole) { // the texture's whole box, as a label drew it before
                    drawn = Sprite::createWithTexture(text->getTexture());
                }
                drawn->setPosition(place.at.x, place.at.y);
                drawn->setScale(place.scale);
                drawn->setRotation(place.rotation);
                drawn->setOpacity(place.opacity);
                root->addChild(drawn);
                Image image = OffscreenGL::render(*app, *root);
                // Read at once, because the next render replaces the last frame's figures.
                stats = renderer.lastFrameStats();
                return image;
            };
            FrameStats wholeStats, inkStats;
            const Image whole = frame(true, wholeStats);
            const Image ink = frame(false, inkStats);
            // Guards the comparison below: two empty images would also be equal.
            ASSERT_EQ(whole.width(), kSize);
            EXPECT_TRUE(whole.pixels() == ink.pixels()) << "the frames differ";
            if (place.inkOnly) {
                // Strictly less, so a label that went back to drawing its whole box would fail
                // here even though its pixels match.
                EXPECT_LT(inkStats.screensCovered, wholeStats.screensCovered);
            } else {
                // A turned label gains nothing from the ink bounds, so both passes must cover the
                // same area.
                EXPECT_NEAR(inkStats.screensCovered, wholeStats.screensCovered, 1e-9);
            }
        }
    }
    // Counting is a renderer setting that outlasts a frame, so it is switched off again at the
    // end.
    renderer.setPixelCountingEnabled(false);
}

// A text without ink draws nothing.
TEST(LabelInkGL, BlankTextDrawsNothing) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    renderer.setPixelCountingEnabled(true);
    // No backdrop here: anything covered would have to come from the blank label, which makes an
    // exact 0.0 a fair expectation.
    RefPtr<Node> root(Node::create());
    Label* blank = Label::createWithTTF("   ", kRegular, 24, Size(100, 40));
    blank->setPosition(128, 128);
    root->addChild(blank);
    OffscreenGL::render(*app, *root);
    EXPECT_EQ(renderer.lastFrameStats().screensCovered, 0.0);
    // The counterpart: a visible letter in the same scene must raise the count, which shows that
    // the zero above was not simply counting being off.
    Label* word = Label::createWithTTF("W", kRegular, 24);
    word->setPosition(128, 128);
    root->addChild(word);
    OffscreenGL::render(*app, *root);
    EXPECT_GT(renderer.lastFrameStats().screensCovered, 0.0);
    renderer.setPixelCountingEnabled(false);
}
