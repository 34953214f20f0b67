/*
 * Builds a scene in a row of add steps, each of which places its own nodes from the scene's
 * content size. The pictures are painted pixel by pixel into RGBA buffers and kept in the texture
 * cache under demo keys, so a later call reuses them. The page view, its dots and the greeting are
 * held as members because callbacks change them after set-up. Motion comes from scheduled lambdas
 * that keep their running state behind shared pointers. Touches reach the widgets' own listeners
 * or the scene's tap listener.
 */
#include "host/desktop/DemoScene.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Widget.h"

#include <cmath>

namespace desktop {
namespace {

using namespace eng;

constexpr int kCell = 14; // pixels per cell in the generated atlas
const uint32_t kCellColors[] = {0xFFFF6B6B, 0xFFFFC145, 0xFF5BD37E, 0xFF4FA3FF, 0xFFB084F5, 0xFFFF8FC8};

// Writes one RGBA pixel into a row-by-row buffer, four bytes each. In a buffer 84 wide, x = 2 and
// y = 1 start at byte (84 + 2) * 4 = 344. The caller must keep x and y inside the image.
void put(std::vector<uint8_t>& pixels, int width, int x, int y, Color4B c) {
    uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

Color4B shade(Color4B c, float k) {
    auto f = [k](uint8_t v) { return uint8_t(std::min(255.f, std::max(0.f, v * k))); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

// Six bevelled cells side by side, the look of the game's bricks.
Texture* cellAtlas() {
    const std::string key = "demo/cells";
    if (Texture* cached = TextureCache::getInstance().getTextureForKey(key))
        return cached;
    int count = int(std::size(kCellColors));
    int width = kCell * count;
    std::vector<uint8_t> pixels(size_t(width) * kCell * 4, 0);
    for (int i = 0; i < count; ++i) {
        Color4B base = Color4B::fromArgb(kCellColors[i]);
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                Color4B c = base;
                // The light edge is tested first, so the two corners where a light and a dark edge
                // meet come out light.
                if (x == 0 || y == 0)
                    c = shade(base, 1.25f);
                else if (x == kCell - 1 || y == kCell - 1)
                    c = shade(base, 0.7f);
                // Each cell starts kCell columns after the one before: cell 2 begins at column 28.
                // addCells and makeListPage cut their frames by the same sum.
                put(pixels, width, i * kCell + x, y, c);
            }
    }
    Texture* texture = TextureCache::getInstance().addImage(Image(width, kCell, pixels), key);
    // Turns smoothing off, so the 14-pixel cells keep hard edges when they are drawn at 42 units,
    // three times their size.
    texture->setAliasTexParameters();
    return texture;
}

// A soft white dot for particles.
Texture* softDot() {
    const std::string key = "demo/dot";
    if (Texture* cached = TextureCache::getInstance().getTextureForKey(key))
        return cached;
    const int size = 32;
    std::vector<uint8_t> pixels(size * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the middle, scaled to be 1 at the rim. The added
            // half moves from the pixel's corner to its centre and keeps the dot symmetrical.
            float d = std::hypot(x + 0.5f - size / 2.f, y + 0.5f - size / 2.f) / (size / 2.f);
            float a = std::max(0.f, 1.f - d);
            // Squaring makes the fade steeper near the middle and gentle at the rim: halfway out a
            // is 0.5, which gives an alpha of 63 instead of 127.
            put(pixels, size, x, y, Color4B(255, 255, 255, uint8_t(a * a * 255)));
        }
    return TextureCache::getInstance().addImage(Image(size, size, pixels), key);
}

// A rounded white panel with a darker lip, cut as a nine-slice.
Texture* buttonTexture() {
    const std::string key = "demo/button";
    if (Texture* cached = TextureCache::getInstance().getTextureForKey(key))
        return cached;
    const int w = 48, h = 48, r = 16, lip = 6;
    std::vector<uint8_t> pixels(w * h * 4, 0);
    Color4B face = Color4B::fromArgb(0xFF30AAFF), edge = shade(face, 0.7f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Moves the point to the nearest one of an inner rectangle that lies r inside the
            // edges. Along the straight sides the distance is then measured straight across, and
            // in a corner from the centre of its arc. Pixel (0, 0) goes to (16, 16), 22.6 away,
            // and stays transparent.
            int cx = std::clamp(x, r, w - 1 - r), cy = std::clamp(y, r, h - 1 - r);
            float d = std::hypot(float(x - cx), float(y - cy));
            if (d > r)
                continue;
            // Smooths the outline over about one pixel: a distance of 16 gives half alpha, and
            // 15.5 or less gives full alpha.
            float alpha = std::min(1.f, float(r) - d + 0.5f);
            Color4B c = y >= h - lip ? edge : face;
            c.a = uint8_t(alpha * 255);
            put(pixels, w, x, y, c);
        }
    return TextureCache::getInstance().addImage(Image(w, h, pixels), key);
}

// A white rounded frame with a soft blue rim, cut as a nine-slice for the text field.
Texture* fieldTexture() {
    const std::string key = "demo/field";
    if (Texture* cached = TextureCache::getInstance().getTextureForKey(key))
        return cached;
    const int w = 40, h = 40, r = 12;
    std::vector<uint8_t> pixels(w * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The same rounded-corner measure as in buttonTexture, here with a radius of 12.
            int cx = std::clamp(x, r, w - 1 - r), cy = std::clamp(y, r, h - 1 - r);
            float d = std::hypot(float(x - cx), float(y - cy));
            if (d > r)
                continue;
            float alpha = std::min(1.f, float(r) - d + 0.5f);
            // The rim is whatever lies more than 9 from the inner rectangle, so it is about three
            // pixels thick along sides and corners alike.
            Color4B c = d > r - 3 ? Color4B::fromArgb(0xFFA4B3D7) : Color4B(255, 255, 255, 255);
            c.a = uint8_t(alpha * 255);
            put(pixels, w, x, y, c);
        }
    return TextureCache::getInstance().addImage(Image(w, h, pixels), key);
}

// A 40 ms click: a decaying 1.6 kHz tone as a 16-bit mono WAV in the writable directory.
std::string writeClickSound() {
    // 44100 / 25 gives 1764 samples, which is the 40 ms.
    const int rate = 44100, samples = rate / 25;
    std::vector<uint8_t> wav;
    wav.reserve(44 + size_t(samples) * 2);
    // WAV numbers are little-endian; writing them byte by byte gives that order whatever the
    // machine's own is.
    auto put32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&wav](uint16_t v) {
        wav.push_back(uint8_t(v));
        wav.push_back(uint8_t(v >> 8));
    };
    auto tag = [&wav](const char* t) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    // A RIFF size leaves out the first eight bytes, so it is the other 36 header bytes plus the
    // samples: 36 + 3528 = 3564.
    put32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    // The format block: its length of 16, PCM, one channel, the sample rate, bytes per second,
    // bytes per sample frame and bits per sample. A change of channels or sample width must be
    // carried through the later fields and the data size as well.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(samples * 2);
    for (int i = 0; i < samples; ++i) {
        float t = float(i) / rate;
        // The factor 0.6 leaves headroom, and the decay brings the tone down to about 3% of its
        // start by the last sample, so it does not end with an audible cut.
        float v = std::sin(2 * kPi * 1600.f * t) * std::exp(-t * 90.f) * 0.6f;
        // The cast to int16_t comes first so that negative samples keep their two's complement
        // bits; a negative float cannot be converted straight to an unsigned type.
        put16(uint16_t(int16_t(v * 32767)));
    }
    auto& files = FileUtils::getInstance();
    std::string path = files.getWritablePath() + "demo-click.wav";
    // An empty path reports a failed write. playClick then stays silent and tries again at the
    // next click.
    return files.writeBytes(path, wav) ? path : std::string();
}

// Settings shared by the standing emitter, which takes them as they are, and by the tap bursts,
// which override some of them. A change here shows in both.
ParticleSystem::Config sparkles() {
    ParticleSystem::Config c;
    c.maxParticles = 120;
    c.life = 2.2f;
    c.lifeVariance = 0.6f;
    c.angle = 90.f;
    c.angleVariance = 25.f;
    c.speed = 220.f;
    c.speedVariance = 60.f;
    c.gravity = {0.f, -160.f};
    c.startSize = 26.f;
    c.startSizeVariance = 10.f;
    c.endSize = 4.f;
    c.startColor = Color4F(1.f, 0.85f, 0.4f, 1.f);
    c.startColorVariance = Color4F(0.f, 0.15f, 0.3f, 0.f);
    // The end colour has zero alpha, so particles fade out as they shrink instead of vanishing at
    // the end of their life.
    c.endColor = Color4F(1.f, 0.4f, 0.7f, 0.f);
    c.positionVariance = {30.f, 0.f};
    // Additive blending: overlapping particles brighten each other, and their draw order among
    // themselves does not matter.
    c.blend = BlendFunc{blend::kSrcAlpha, blend::kOne};
    return c;
}

} // namespace

// Deletes the scene directly when init fails, before it is handed to autorelease. On success the
// caller gets a scene it does not own and must keep a reference to hold on to it.
DemoScene* DemoScene::create() {
    auto* scene = new DemoScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Fails before any node is added if the base class fails. Depth is set by the z-orders in the
// steps: background -10, emitter 5, button 6 and tap bursts 20, with the rest at the default.
bool DemoScene::init() {
    if (!Scene::init())
        return false;
    addBackground();
    addTitle();
    addCells();
    addPages();
    addEmitter();
    addButton();
    listenForTaps();
    return true;
}

void DemoScene::addBackground() {
    Size size = getContentSize();
    addChild(LayerGradient::create(Color4B::fromArgb(0xFFB29BF1), Color4B::fromArgb(0xFF395AE4),
                                   {0.5f, -0.5f}, size),
             -10);
}

void DemoScene::addTitle() {
    Size size = getContentSize();
    Label* title = Label::createWithSystemFont("Tessaly", "bold", 96);
    title->setPosition(size.width / 2, size.height - 150);
    addChild(title);
    Label* subtitle = Label::createWithSystemFont(
        "engine demo \xC2\xB7 \xE6\x8B\xBC\xE5\x9B\xBE \xE2\x9D\xA4\xEF\xB8\x8F", "", 36);
    subtitle->setTextColor(Color4B(255, 255, 255, 220));
    subtitle->setPosition(size.width / 2, size.height - 240);
    addChild(subtitle);
    Label* hint =
        Label::createWithSystemFont("Tap for a burst, swipe the circle for more. F3: frame statistics, "
                                    "F12: screenshot, Escape: back.",
                                    "", 26, Size(560, 0), TextHAlignment::kCenter);
    hint->setTextColor(Color4B(255, 255, 255, 200));
    hint->setPosition(size.width / 2, 70);
    addChild(hint);
}

void DemoScene::addCells() {
    Size size = getContentSize();
    Texture* atlas = cellAtlas();
    // The heart takes 27 sprites, all cut from the one atlas, as a batch draws with a single
    // texture. A sprite with another texture cannot join it.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas, 48);
    addChild(batch);
    // A little heart of bricks, each bobbing with its own phase.
    const char* rows[] = {".XX.XX.", "XXXXXXX", "XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};
    const float cell = 42.f;
    // Three cells left of the middle, so that column 3 of the seven lands on the centre line.
    float left = size.width / 2 - 3 * cell;
    float top = size.height - 330;
    int index = 0;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) {
            if (rows[r][c] != 'X')
                continue;
            // The colour follows the diagonals: row 1, column 2 and row 2, column 1 both take
            // colour 3.
            int color = (r + c) % int(std::size(kCellColors));
            Sprite* sprite = Sprite::createWithSpriteFrame(
                SpriteFrame::create(atlas, Rect(float(color * kCell), 0, kCell, kCell)));
            sprite->setScale(cell / kCell);
            Vec2 home(left + c * cell, top - r * cell);
            sprite->setPosition(home);
            // The index counts drawn cells only, so the gaps in the pattern leave no jump in the
            // wave; each brick is 0.35 radians ahead of the one before.
            float phase = index++ * 0.35f;
            // The lambda cannot change its own captures, so the running time sits behind a pointer
            // it can write through.
            auto time = std::make_shared<float>(0.f);
            sprite->schedule(
                [sprite, home, phase, time](float dt) {
                    *time += dt;
                    // Worked out from the fixed home position each time and not from the last one,
                    // so rounding never makes a brick drift. It moves 6 units either way, about
                    // once in 2.1 seconds.
                    sprite->setPosition(home + Vec2(0.f, 6.f * std::sin(*time * 3.f + phase)));
                },
                "bob");
            batch->addSpriteChild(sprite);
        }
}

void DemoScene::addClippedCircle(Node* page) {
    Size size = page->getContentSize();
    Vec2 centre(size.width / 2, size.height / 2);
    float radius = 150.f;
    DrawNode* circle = DrawNode::create();
    circle->drawSolidCircle({0, 0}, radius, 0, 96, Color4F(1, 1, 1, 1));
    // The circle serves as the stencil: what is added to the clip shows only inside it. Children
    // are placed relative to the circle's centre, as the clip itself is moved there.
    ClippingNode* clip = ClippingNode::create(circle);
    clip->setPosition(centre);
    page->addChild(clip);
    // Diagonal stripes sliding past inside the circle.
    DrawNode* stripes = DrawNode::create();
    // Twenty-five bands, each 20 wide and 40 apart, leaning 400 to the right over a height of 800.
    // They reach well past the circle, so no bare side slides into view.
    for (int i = -12; i <= 12; ++i) {
        float x = i * 40.f;
        Vec2 band[4] = {{x, -400}, {x + 20, -400}, {x + 420, 400}, {x + 400, 400}};
        // For negative odd i the remainder is -1, which still counts as true, so the two colours
        // alternate across zero too.
        stripes->drawPolygon(band, 4, Color4F::fromArgb(i % 2 ? 0xFFFFC145 : 0xFFFF8FC8), 0, {});
    }
    clip->addChild(LayerColor::create(Color4B::fromArgb(0xFF5BD37E), 2 * radius, 2 * radius));
    // Takes the layer that was just added, so this must stay ahead of the next addChild. The shift
    // by the radius centres the 300 by 300 square on the circle.
    clip->getChildren().back()->setPosition(-radius, -radius);
    clip->addChild(stripes);
    auto offset = std::make_shared<float>(0.f);
    stripes->schedule(
        [stripes, offset](float dt) {
            *offset = std::fmod(*offset + dt * 40.f, 80.f);
            stripes->setPosition(*offset - 40.f, 0.f);
        },
        "slide");
    // The ring is a child of the page and not of the clip, where the stencil would cut off the
    // outer half of its line.
    DrawNode* ring = DrawNode::create();
    for (int i = 0; i < 96; ++i) {
        float a0 = 2 * kPi * i / 96, a1 = 2 * kPi * (i + 1) / 96;
        ring->drawSegment(Vec2(std::cos(a0), std::sin(a0)) * radius,
                          Vec2(std::cos(a1), std::sin(a1)) * radius, 4, Color4F(1, 1, 1, 1));
    }
    ring->setPosition(centre);
    page->addChild(ring);
}

void DemoScene::addPages() {
    Size size = getContentSize();
    Size pageSize(size.width, 360);
    pages_ = PageView::create(pageSize);
    // The position is the lower edge, and the pages are centred 120 below the middle: a scene 1280
    // high gives 640 - 120 - 180 = 340.
    pages_->setPosition(0, size.height / 2 - 120 - pageSize.height / 2);
    Node* circlePage = Node::create();
    circlePage->setContentSize(pageSize);
    addClippedCircle(circlePage);
    pages_->addPage(circlePage);
    pages_->addPage(makeListPage(pageSize));
    pages_->addPage(makeTextPage(pageSize));
    // updatePageDots draws into pageDots_, which is created only below, so no page may be turned
    // before then.
    pages_->addPageEventListener([this](PageView*, PageView::PageEventType) { updatePageDots(); });
    addChild(pages_);
    pageDots_ = DrawNode::create();
    pageDots_->setPosition(size.width / 2, pages_->getPositionY() - 14);
    addChild(pageDots_);
    // Draws the first state by hand, once the pages and the dot node both exist.
    updatePageDots();
}

Node* DemoScene::makeListPage(Size size) {
    Node* page = Node::create();
    page->setContentSize(size);
    Size listSize(560, size.height - 20);
    ListView* list = ListView::create(listSize);
    list->setPosition((size.width - listSize.width) / 2, 10);
    list->setItemsMargin(8);
    list->setPadding(0, 8, 0, 8);
    list->setScrollBarEnabled(true);
    // Added before the list so that it lies behind the rows as their backing.
    page->addChild(LayerColor::create(Color4B(255, 255, 255, 60), listSize.width, listSize.height));
    page->getChildren().back()->setPosition(list->getPosition());
    Texture* atlas = cellAtlas();
    const char* names[] = {"Sunrise", "Meadow", "Harbour", "Lantern", "Orchard", "Comet",
                           "Pebble",  "Maple",  "Kite",    "Glacier", "Tulip",   "Ember"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        Widget* row = Widget::create();
        row->setContentSize(Size(listSize.width - 16, 72));
        row->setTouchEnabled(true);
        LayerColor* face = LayerColor::create(Color4B(255, 255, 255, 230), listSize.width - 16, 72);
        row->addChild(face);
        Sprite* cell = Sprite::createWithSpriteFrame(
            SpriteFrame::create(atlas, Rect(float(i % std::size(kCellColors) * kCell), 0, kCell, kCell)));
        cell->setScale(42.f / kCell);
        cell->setPosition(44, 36);
        row->addChild(cell);
        Label* label = Label::createWithSystemFont(std::to_string(i + 1) + ". " + names[i], "bold", 30);
        label->setTextColor(Color4B::fromArgb(0xFF4D5975));
        label->setAnchorPoint({0.f, 0.5f});
        label->setPosition(84, 36);
        row->addChild(label);
        // Reads the highlight state instead of the event type, so the row also gets its white back
        // when the finger slides off or the touch is cancelled.
        row->addTouchEventListener([face](Widget* w, Widget::TouchEventType) {
            face->setColor(w->isHighlighted() ? Color3B(200, 220, 255) : Color3B(255, 255, 255));
        });
        row->addClickEventListener([this](Widget*) { playClick(); });
        list->pushBackItem(row);
    }
    page->addChild(list);
    return page;
}

Node* DemoScene::makeTextPage(Size size) {
    Node* page = Node::create();
    page->setContentSize(size);
    Label* title = Label::createWithSystemFont("Name your pet", "bold", 34);
    title->setPosition(size.width / 2, size.height - 50);
    page->addChild(title);
    Scale9Sprite* frame =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(fieldTexture()), Rect(14, 14, 12, 12));
    EditBox* field = EditBox::create(Size(560, 84), frame);
    field->setPosition(size.width / 2, size.height - 140);
    field->setFont("bold", 34);
    field->setFontColor(Color4B::fromArgb(0xFF333333));
    field->setPlaceHolder("Click and type (up to 12)");
    field->setPlaceholderFont("", 28);
    field->setPlaceholderFontColor(Color4B::fromArgb(0xFFA4B3D7));
    field->setMaxLength(12);
    field->setTextPadding(22);
    field->setReturnType(EditBox::ReturnType::kDone);
    field->setDelegate(this);
    page->addChild(field);
    greeting_ = RichText::createWithXML("", {"", 30, Color4B(255, 255, 255, 255)}, 560);
    greeting_->setHorizontalAlignment(TextHAlignment::kCenter);
    greeting_->setPosition(size.width / 2, 90);
    page->addChild(greeting_);
    // Fills in the sample text for an empty name. It must come after greeting_ is set, as the
    // handler writes to it.
    editBoxTextChanged(field, "");
    return page;
}

// Escapes the three markup characters so that typed text is shown and not read as tags: a<b
// becomes a&lt;b. Going byte by byte is fine for UTF-8, where bytes of longer characters never
// equal an ASCII one.
void DemoScene::editBoxTextChanged(EditBox*, const std::string& text) {
    std::string name;
    for (char c : text)
        name += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    std::string xml = name.empty() ? "Rich text: <font color='#FFC145'>colours</font>, <b>bold</b>, "
                                     "<font size='38'>sizes</font><br/>and wrapping at a width."
                                   : "Hello, <b><font color='#FFC145'>" + name +
                                         "</font></b>!<br/><font size='24'>Return ends editing.</font>";
    greeting_->setXML(xml);
}

void DemoScene::editBoxReturn(EditBox*) {
    playClick();
}

void DemoScene::updatePageDots() {
    pageDots_->clear();
    size_t count = pages_->getPageCount();
    for (size_t i = 0; i < count; ++i) {
        // Spreads the dots evenly around the node's origin: three pages give -28, 0 and 28. With
        // no pages the loop does not run, so count - 1 never wraps.
        float x = (float(i) - float(count - 1) / 2) * 28.f;
        bool current = i == pages_->getCurrentPageIndex();
        pageDots_->drawSolidCircle({x, 0}, current ? 7.f : 5.f, 0, 24,
                                   current ? Color4F(1, 1, 1, 1) : Color4F(1, 1, 1, 0.45f));
    }
}

void DemoScene::playClick() {
    // Made on the first click, so runs that never click write nothing.
    if (clickSound_.empty())
        clickSound_ = writeClickSound();
    if (!clickSound_.empty())
        AudioEngine::getInstance().playEffect(clickSound_);
}

void DemoScene::addEmitter() {
    Size size = getContentSize();
    ParticleSystem* emitter = ParticleSystem::createWithConfig(sparkles(), softDot());
    emitter->setPosition(size.width / 2, 250);
    addChild(emitter, 5);
}

void DemoScene::addButton() {
    Size size = getContentSize();
    Scale9Sprite* button =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(buttonTexture()), Rect(16, 16, 16, 10));
    button->setPreferredSize(Size(360, 96));
    // The widget takes the touches: pressed it dims, released on it it clicks.
    Widget* widget = Widget::create();
    widget->setContentSize(Size(360, 96));
    widget->setPosition(size.width / 2, 190);
    widget->setTouchEnabled(true);
    widget->addTouchEventListener(
        [button](Widget* w, Widget::TouchEventType) { button->setOpacity(w->isHighlighted() ? 160 : 255); });
    widget->addClickEventListener([this](Widget*) { playClick(); });
    // Lines the picture's lower left corner up with the widget's origin, so what is seen and what
    // takes touches cover the same area.
    button->setAnchorPoint({0.f, 0.f});
    widget->addChild(button);
    addChild(widget, 6);
    Label* text = Label::createWithSystemFont("CONTINUE", "bold", 40);
    // Centred across the 360, but 4 above the middle of the 96, to sit on the face and not on the
    // lip.
    text->setPosition(180, 52);
    button->addChild(text);
}

void DemoScene::listenForTaps() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        // A short version of the sparkles in all directions: 0.15 seconds at 400 a second gives 60
        // particles, just what maxParticles allows. Change these three together.
        ParticleSystem::Config burst = sparkles();
        burst.duration = 0.15f;
        burst.angleVariance = 180.f;
        burst.gravity = {0.f, -300.f};
        burst.maxParticles = 60;
        burst.emissionRate = 400.f;
        ParticleSystem* particles = ParticleSystem::createWithConfig(burst, softDot());
        // Without this each tap would leave a finished particle node in the scene.
        particles->setAutoRemoveOnFinish(true);
        particles->setPosition(touch->getLocation());
        addChild(particles, 20);
        return true;
    };
    // The listener is tied to this scene's place in the node tree, so widgets above it are offered
    // a touch first.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

} // namespace desktop
