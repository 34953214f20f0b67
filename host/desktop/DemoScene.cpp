#include "host/desktop/DemoScene.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

#include <cmath>

namespace desktop {
namespace {

using namespace eng;

constexpr int kCell = 14; // pixels per cell in the generated atlas
const uint32_t kCellColors[] = {0xFFFF6B6B, 0xFFFFC145, 0xFF5BD37E, 0xFF4FA3FF, 0xFFB084F5, 0xFFFF8FC8};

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
                if (x == 0 || y == 0)
                    c = shade(base, 1.25f);
                else if (x == kCell - 1 || y == kCell - 1)
                    c = shade(base, 0.7f);
                put(pixels, width, i * kCell + x, y, c);
            }
    }
    Texture* texture = TextureCache::getInstance().addImage(Image(width, kCell, pixels), key);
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
            float d = std::hypot(x + 0.5f - size / 2.f, y + 0.5f - size / 2.f) / (size / 2.f);
            float a = std::max(0.f, 1.f - d);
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
            int cx = std::clamp(x, r, w - 1 - r), cy = std::clamp(y, r, h - 1 - r);
            float d = std::hypot(float(x - cx), float(y - cy));
            if (d > r)
                continue;
            float alpha = std::min(1.f, float(r) - d + 0.5f);
            Color4B c = y >= h - lip ? edge : face;
            c.a = uint8_t(alpha * 255);
            put(pixels, w, x, y, c);
        }
    return TextureCache::getInstance().addImage(Image(w, h, pixels), key);
}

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
    c.endColor = Color4F(1.f, 0.4f, 0.7f, 0.f);
    c.positionVariance = {30.f, 0.f};
    c.blend = BlendFunc{blend::kSrcAlpha, blend::kOne};
    return c;
}

} // namespace

DemoScene* DemoScene::create() {
    auto* scene = new DemoScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool DemoScene::init() {
    if (!Scene::init())
        return false;
    addBackground();
    addTitle();
    addCells();
    addClippedCircle();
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
        Label::createWithSystemFont("Tap anywhere for a burst. F3 shows frame statistics, F12 saves a "
                                    "screenshot, Escape is the back key.",
                                    "", 26, Size(560, 0), TextHAlignment::kCenter);
    hint->setTextColor(Color4B(255, 255, 255, 200));
    hint->setPosition(size.width / 2, 70);
    addChild(hint);
}

void DemoScene::addCells() {
    Size size = getContentSize();
    Texture* atlas = cellAtlas();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas, 48);
    addChild(batch);
    // A little heart of bricks, each bobbing with its own phase.
    const char* rows[] = {".XX.XX.", "XXXXXXX", "XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};
    const float cell = 42.f;
    float left = size.width / 2 - 3 * cell;
    float top = size.height - 330;
    int index = 0;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) {
            if (rows[r][c] != 'X')
                continue;
            int color = (r + c) % int(std::size(kCellColors));
            Sprite* sprite = Sprite::createWithSpriteFrame(
                SpriteFrame::create(atlas, Rect(float(color * kCell), 0, kCell, kCell)));
            sprite->setScale(cell / kCell);
            Vec2 home(left + c * cell, top - r * cell);
            sprite->setPosition(home);
            float phase = index++ * 0.35f;
            auto time = std::make_shared<float>(0.f);
            sprite->schedule(
                [sprite, home, phase, time](float dt) {
                    *time += dt;
                    sprite->setPosition(home + Vec2(0.f, 6.f * std::sin(*time * 3.f + phase)));
                },
                "bob");
            batch->addSpriteChild(sprite);
        }
}

void DemoScene::addClippedCircle() {
    Size size = getContentSize();
    Vec2 centre(size.width / 2, size.height / 2 - 120);
    float radius = 150.f;
    DrawNode* circle = DrawNode::create();
    circle->drawSolidCircle({0, 0}, radius, 0, 96, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(circle);
    clip->setPosition(centre);
    addChild(clip);
    // Diagonal stripes sliding past inside the circle.
    DrawNode* stripes = DrawNode::create();
    for (int i = -12; i <= 12; ++i) {
        float x = i * 40.f;
        Vec2 band[4] = {{x, -400}, {x + 20, -400}, {x + 420, 400}, {x + 400, 400}};
        stripes->drawPolygon(band, 4, Color4F::fromArgb(i % 2 ? 0xFFFFC145 : 0xFFFF8FC8), 0, {});
    }
    clip->addChild(LayerColor::create(Color4B::fromArgb(0xFF5BD37E), 2 * radius, 2 * radius));
    clip->getChildren().back()->setPosition(-radius, -radius);
    clip->addChild(stripes);
    auto offset = std::make_shared<float>(0.f);
    stripes->schedule(
        [stripes, offset](float dt) {
            *offset = std::fmod(*offset + dt * 40.f, 80.f);
            stripes->setPosition(*offset - 40.f, 0.f);
        },
        "slide");
    DrawNode* ring = DrawNode::create();
    for (int i = 0; i < 96; ++i) {
        float a0 = 2 * kPi * i / 96, a1 = 2 * kPi * (i + 1) / 96;
        ring->drawSegment(Vec2(std::cos(a0), std::sin(a0)) * radius,
                          Vec2(std::cos(a1), std::sin(a1)) * radius, 4, Color4F(1, 1, 1, 1));
    }
    ring->setPosition(centre);
    addChild(ring);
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
    button->setPosition(size.width / 2, 190);
    addChild(button, 6);
    Label* text = Label::createWithSystemFont("CONTINUE", "bold", 40);
    text->setPosition(180, 52);
    button->addChild(text);
}

void DemoScene::listenForTaps() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        ParticleSystem::Config burst = sparkles();
        burst.duration = 0.15f;
        burst.angleVariance = 180.f;
        burst.gravity = {0.f, -300.f};
        burst.maxParticles = 60;
        burst.emissionRate = 400.f;
        ParticleSystem* particles = ParticleSystem::createWithConfig(burst, softDot());
        particles->setAutoRemoveOnFinish(true);
        particles->setPosition(touch->getLocation());
        addChild(particles, 20);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

} // namespace desktop
