#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/render/Image.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

Texture* makeTexture(const std::string& key, int size = 64) {
    return TextureCache::getInstance().addImage(Image(size, size, std::vector<uint8_t>(size * size * 4, 255)),
                                                key);
}

Sprite* cell(Texture* atlas, int index) {
    Sprite* sprite =
        Sprite::createWithSpriteFrame(SpriteFrame::create(atlas, Rect(float(index % 4) * 16, 0, 16, 16)));
    sprite->setPosition(float(index) * 10.f, 100.f);
    return sprite;
}

} // namespace

TEST(BatchingScene, SpritesOfOneAtlasAreOneDrawCall) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    Texture* atlas = makeTexture("atlas");
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas, 50);
    for (int i = 0; i < 50; ++i)
        batch->addSpriteChild(cell(atlas, i));
    scene->addChild(batch);
    app.runScene(scene);
    app.tick();
    EXPECT_EQ(app.renderBackend().drawCalls(), 1);
    EXPECT_EQ(app.renderer().lastFrameStats().quads, 50);
}

TEST(BatchingScene, TextureChangesAndClipsSplitTheBatch) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    Texture* atlas = makeTexture("atlas");
    Texture* other = makeTexture("other");
    for (int i = 0; i < 3; ++i)
        scene->addChild(cell(atlas, i));
    scene->addChild(Sprite::createWithTexture(other)); // split 1
    scene->addChild(cell(atlas, 4));                   // split 2
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect({0, 0}, {100, 100}, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil); // the stencil is a draw of its own
    clip->addChild(cell(atlas, 5));                     // inside the clip
    scene->addChild(clip);
    scene->addChild(cell(atlas, 6)); // after the clip
    app.runScene(scene);
    app.tick();
    // atlas x3 | other | atlas | stencil (colour) | atlas (clipped) | atlas
    EXPECT_EQ(app.renderBackend().drawCalls(), 6);
    int clips = 0;
    for (const RenderCommand& command : app.renderBackend().lastCommands())
        clips += command.type == RenderCommand::Type::kBeginClip;
    EXPECT_EQ(clips, 1);
}

TEST(BatchingScene, DrawNodesAndColourLayersShareTheColourStream) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(10, 20, 30, 200)));
    DrawNode* shapes = DrawNode::create();
    shapes->drawDot({50, 50}, 10, Color4F(1, 0, 0, 0.5f));
    shapes->drawSegment({0, 0}, {100, 100}, 2, Color4F(0, 1, 0, 0.5f));
    scene->addChild(shapes);
    app.runScene(scene);
    app.tick();
    EXPECT_EQ(app.renderBackend().drawCalls(), 1);
}

// An opaque backdrop first is drawn on its own without blending; what blends over it is one call more.
TEST(BatchingScene, AnOpaqueBackdropIsDrawnWithoutBlending) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255)));
    DrawNode* shapes = DrawNode::create();
    shapes->drawDot({50, 50}, 10, Color4F(1, 0, 0, 0.5f));
    scene->addChild(shapes);
    app.runScene(scene);
    app.renderer().setPixelCountingEnabled(true);
    app.tick();
    EXPECT_EQ(app.renderBackend().drawCalls(), 2);
    const FrameStats& stats = app.renderer().lastFrameStats();
    EXPECT_EQ(stats.clears, 0);
    EXPECT_NEAR(stats.screensCovered - stats.screensBlended, 1.0, 1e-6);
}

TEST(BatchingScene, AStaticLabelIsRasterisedOnce) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    int before = TextRasterizer::getInstance().rasterizeCount();
    Label* label = Label::createWithSystemFont("STAGE - 12", "bold", 32);
    ASSERT_TRUE(label);
    label->setPosition(375, 667);
    scene->addChild(label);
    // A second label with the same look shares the texture.
    Label* twin = Label::createWithSystemFont("STAGE - 12", "bold", 32);
    scene->addChild(twin);
    app.runScene(scene);
    app.advanceFrames(30);
    EXPECT_EQ(TextRasterizer::getInstance().rasterizeCount() - before, 1);
    EXPECT_EQ(label->getTexture(), twin->getTexture());
    EXPECT_GT(label->getContentSize().width, 50.f);
    // Changing the text rasterises again, once.
    label->setString("STAGE - 13");
    app.advanceFrames(5);
    EXPECT_EQ(TextRasterizer::getInstance().rasterizeCount() - before, 2);
    // Setting the same text again changes nothing.
    label->setString("STAGE - 13");
    EXPECT_EQ(TextRasterizer::getInstance().rasterizeCount() - before, 2);
}

// A draw node that stays the same is uploaded once and drawn from the backend's buffer; a change is
// streamed with the frame, then kept again. Opaque and see-through shapes draw apart, the opaque unblended.
TEST(BatchingScene, UnchangingDrawNodesAreKeptInABackendBuffer) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    RefPtr<DrawNode> shapes(DrawNode::create());
    shapes->drawSolidRect({0, 0}, {10, 10}, Color4F(0, 0, 0, 0.25f)); // a shadow
    shapes->drawSolidRect({0, 0}, {100, 100}, Color4F(1, 0, 0, 1));
    shapes->drawSolidRect({20, 20}, {40, 40}, Color4F(0, 1, 0, 1));
    scene->addChild(shapes.get());
    app.runScene(scene);
    NullRenderBackend& backend = app.renderBackend();
    auto draws = [&] {
        std::vector<RenderCommand> out;
        for (const RenderCommand& command : backend.lastCommands())
            if (command.type == RenderCommand::Type::kDraw)
                out.push_back(command);
        return out;
    };
    app.tick();
    EXPECT_FALSE(shapes->drewKeptVertices());
    EXPECT_EQ(backend.vertexBufferUploads(), 0);
    for (int frame = 0; frame < 3; ++frame) {
        app.tick();
        EXPECT_TRUE(shapes->drewKeptVertices());
        EXPECT_EQ(backend.vertexBufferUploads(), 1);
    }
    std::vector<RenderCommand> kept = draws();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0].vertexBuffer, 0u);
    EXPECT_EQ(kept[0].vertexBuffer, kept[1].vertexBuffer);
    EXPECT_EQ(kept[0].vertexStart, 0u);
    EXPECT_EQ(kept[0].vertexCount, 6u);
    EXPECT_EQ(kept[1].vertexStart, 6u);
    EXPECT_EQ(kept[1].vertexCount, 12u);
    EXPECT_FALSE(kept[0].blend == BlendFunc::disabled());
    EXPECT_TRUE(kept[1].blend == BlendFunc::disabled());

    shapes->setPositionX(5.f); // streamed this frame, kept again (one upload more) the next
    app.tick();
    EXPECT_FALSE(shapes->drewKeptVertices());
    EXPECT_EQ(draws().at(0).vertexBuffer, 0u);
    app.tick();
    EXPECT_TRUE(shapes->drewKeptVertices());
    EXPECT_EQ(backend.vertexBufferUploads(), 2);
    EXPECT_FLOAT_EQ(draws().at(1).keptVertices[6].x, 5.f);

    EXPECT_EQ(backend.liveVertexBuffers(), 1);
    shapes->removeFromParent();
    shapes = nullptr;
    EXPECT_EQ(backend.liveVertexBuffers(), 0);
}

// A sprite wholly outside the screen adds nothing to the frame; one reaching into it is drawn whole.
TEST(BatchingScene, SpritesOutsideTheScreenAreLeftOut) {
    HeadlessApp app;
    Texture* atlas = makeTexture("cull-atlas");
    Scene* scene = Scene::create();
    const Size screen = app.renderer().designSize();
    const struct {
        Vec2 at;
        bool drawn;
    } cases[] = {
        {{100.f, 100.f}, true},
        {{-40.f, 100.f}, false},                       // 64 wide, centred: ends at -8
        {{-20.f, 100.f}, true},                        // reaches 12 points in
        {{screen.width + 31.f, 100.f}, true},          // its left edge one point inside
        {{100.f, screen.height + 40.f}, false},
    };
    for (const auto& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(atlas);
        sprite->setPosition(c.at.x, c.at.y);
        scene->addChild(sprite);
    }
    app.runScene(scene);
    app.tick();
    EXPECT_EQ(app.renderer().lastFrameStats().quads, 3);
    // Turned by 45 degrees, its corner reaches past its box's edge.
    Sprite* turned = Sprite::createWithTexture(atlas);
    turned->setRotation(45.f);
    turned->setPosition(-36.f, 200.f); // corner at -36 + 45.25
    scene->addChild(turned);
    app.tick();
    EXPECT_EQ(app.renderer().lastFrameStats().quads, 4);
}
