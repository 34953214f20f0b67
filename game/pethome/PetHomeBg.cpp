/*
 * Builds the dog's world as a node centred on the screen and draws only the needed part of its sky
 * and ground. Items arrive through addItem(), from the stored skins in init() and from listener
 * calls while on screen, and their type decides whether they become sky, ground, tiled floor or a
 * placed picture. Sky and ground are cropped to the visible rectangle and the covered rows at the
 * bottom. The sky's crop also depends on the ground, so replacing the ground places the sky again.
 * draw() reports to the renderer when nothing of the screen is left uncovered.
 */
#include "game/pethome/PetHomeBg.h"

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace game {

PetHomeBg* PetHomeBg::create() {
    auto* bg = new PetHomeBg();
    if (!bg->init()) {
        bg->release();
        return nullptr;
    }
    bg->autorelease();
    return bg;
}

PetHomeBg::~PetHomeBg() {
    // Covers a background destroyed without a preceding onExit().
    PetData::load()->removeListener(this);
}

bool PetHomeBg::init() {
    if (!Node::init())
        return false;
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    // Anchor and position must be set before the items are added, because setSky() and setGround()
    // crop by visibleRect(), which reads both.
    setPosition(screen.width / 2, screen.height / 2);
    for (uint32_t id : PetData::load()->getSkins())
        if (SkinManager::isHouseItem(id))
            addItem(id);
    return true;
}

void PetHomeBg::onEnter() {
    Node::onEnter();
    // Removing first keeps the registration single if the node enters again while still
    // registered.
    PetData::load()->removeListener(this);
    PetData::load()->addListener(this);
}

void PetHomeBg::onExit() {
    PetData::load()->removeListener(this);
    Node::onExit();
}

void PetHomeBg::onSkinItemAdded(uint32_t id) {
    if (SkinManager::isHouseItem(id))
        addItem(id);
}

void PetHomeBg::onSkinItemRemoved(uint32_t id) {
    if (SkinManager::isHouseItem(id))
        removeItem(id);
}

eng::Rect PetHomeBg::visibleRect() const {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    // On a 750 x 1334 screen the world's origin lies at (375 - 500, 667 - 812) = (-125, -145), so
    // the visible part starts at (125, 145) in world coordinates.
    const eng::Vec2 origin = getPosition() - eng::Vec2(kWidth * getAnchorPoint().x, kHeight * getAnchorPoint().y);
    return {-origin.x, -origin.y, screen.width, screen.height};
}

void PetHomeBg::placePicture(eng::Sprite* sprite, float left, float top, float bottom) const {
    // Measures the whole texture and not the sprite's current frame, which an earlier call may
    // have cropped. That is why a picture can be placed again when the covered height changes.
    eng::Texture* texture = sprite->getTexture();
    const eng::Rect visible = visibleRect();
    const float x0 = std::max(left, visible.minX());
    const float x1 = std::min(left + float(texture->pixelsWide()), visible.maxX());
    const float y0 = std::max({top - float(texture->pixelsHigh()), visible.minY(), bottom});
    const float y1 = std::min(top, visible.maxY());
    // An empty overlap hides the sprite instead of making a frame of zero or negative size; a
    // later call with an overlap shows it again.
    if (x1 <= x0 || y1 <= y0) {
        sprite->setVisible(false);
        return;
    }
    // Frame rectangles count down from the picture's top while the world's y goes up, hence top -
    // y1. With a sky top of 1622 and a visible top of 1479, the frame starts 143 pixels down the
    // picture.
    eng::SpriteFrame* frame = eng::SpriteFrame::create(texture, eng::Rect(x0 - left, top - y1, x1 - x0, y1 - y0));
    frame->setOpaque(texture->isOpaque());
    sprite->setSpriteFrame(frame);
    sprite->setPosition((x0 + x1) / 2, (y0 + y1) / 2);
    sprite->setVisible(true);
}

float PetHomeBg::skyBottom() const {
    // A missing or see-through ground hides nothing, so the sky must then reach down to the
    // world's bottom.
    if (!ground_ || !ground_->getTexture()->isOpaque())
        return 0.f;
    return kGroundBottom + float(ground_->getTexture()->pixelsHigh());
}

void PetHomeBg::placeSky() {
    // The higher limit wins: sky rows behind the opaque ground or behind the bottom cover are not
    // drawn.
    if (sky_)
        placePicture(sky_, 0.f, kHeight - kSkyTop, std::max(skyBottom(), visibleRect().minY() + coveredBottom_));
}

bool PetHomeBg::coversScreen() const {
    if (!sky_ || !ground_ || !sky_->getTexture()->isOpaque() || !ground_->getTexture()->isOpaque())
        return false;
    const eng::Rect visible = visibleRect();
    const float skyLow = kHeight - kSkyTop - float(sky_->getTexture()->pixelsHigh());
    // Both pictures start at x = 0 and must reach the screen's right edge. The ground starts at y
    // = 2 and the sky ends at 1622, so a centred screen taller than 1620 fails. The last test
    // rejects a gap between the sky's lower edge and the ground's top.
    return visible.minX() >= 0.f && visible.maxX() <= float(sky_->getTexture()->pixelsWide()) &&
           visible.maxX() <= float(ground_->getTexture()->pixelsWide()) && visible.minY() >= kGroundBottom &&
           visible.maxY() <= kHeight - kSkyTop && skyLow <= skyBottom();
}

namespace {

// `node` and every node above it are visible, and it is drawn at full opacity.
bool shownWhole(const eng::Node* node) {
    if (node->getDisplayedOpacity() != 255)
        return false;
    // A node's own visible flag says nothing about its parents, so the whole chain is walked.
    for (; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

// A loose picture, with the largest rectangle of wholly opaque pixels that the resource build measured
// for it ("NAME.rect": "x y w h", pixels from its top left) when there is one: the sprite then draws that
// rectangle without blending, and the world under it is left out.
eng::Sprite* createPicture(const std::string& image) {
    eng::Sprite* sprite = eng::Sprite::create(image);
    if (!sprite)
        return nullptr;
    const std::string rectName = image + ".rect";
    if (!eng::FileUtils::getInstance().isFileExist(rectName))
        return sprite;
    int x = 0, y = 0, w = 0, h = 0;
    // The rectangle is used only if all four numbers parse, it is not empty and it lies inside the
    // picture. Otherwise the sprite stays as it was loaded, since a wrong rectangle would draw
    // see-through pixels without blending.
    if (const auto text = eng::FileUtils::getInstance().readText(rectName);
        text && std::sscanf(text->c_str(), "%d %d %d %d", &x, &y, &w, &h) == 4 && w > 0 && h > 0 && x >= 0 &&
        y >= 0 && float(x + w) <= sprite->getContentSize().width && float(y + h) <= sprite->getContentSize().height)
        sprite->getSpriteFrame()->setOpaqueRect(eng::Rect(float(x), float(y), float(w), float(h)));
    return sprite;
}

} // namespace

void PetHomeBg::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    Node::draw(renderer, nodeToWorld, flags);
    // coversScreen() comes first because it also proves that sky_ and ground_ are not null before
    // they are used.
    if (!coversScreen() || !sky_->isVisible() || !ground_->isVisible() || getDisplayedOpacity() != 255 ||
        sky_->getDisplayedOpacity() != 255 || ground_->getDisplayedOpacity() != 255)
        return;
    // Placed for a screen of this size, in a scene that has not moved.
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    const eng::Rect visible = visibleRect();
    // The crop holds only for the placement it was computed for, such as a pure shift by (-125,
    // -145) on a 750 x 1334 screen. A moved or scaled scene, or a design size larger than the
    // visible size, could show areas these pictures do not fill.
    if (!(nodeToWorld == eng::AffineTransform::translation(-visible.minX(), -visible.minY())) ||
        renderer.designSize().width > screen.width || renderer.designSize().height > screen.height)
        return;
    // Sky and ground leave the covered rows out, so those rows count as filled only while the
    // cover is shown whole and sits untransformed at the world origin.
    if (coveredBottom_ > 0.f &&
        (!bottomCover_ || !shownWhole(bottomCover_.get()) ||
         !(bottomCover_->getNodeToWorldTransform() == eng::AffineTransform::identity())))
        return;
    renderer.declareSurfaceCovered();
}

void PetHomeBg::setSky(uint32_t id) {
    if (sky_) {
        sky_->removeFromParent();
        sky_ = nullptr;
    }
    eng::Sprite* sky = eng::Sprite::create(SkinManager::getBgImage(id));
    // If the image does not load, the world has no sky and coversScreen() stays false.
    if (!sky)
        return;
    addChild(sky, 0, int(id));
    sky_ = sky;
    placeSky();
}

void PetHomeBg::setGround(uint32_t id) {
    // The edge belongs to its ground's image, so both go together and the pointers are cleared
    // before new sprites are made.
    for (eng::Sprite** part : {&ground_, &groundEdge_}) {
        if (*part) {
            (*part)->removeFromParent();
            *part = nullptr;
        }
    }
    const std::string image = SkinManager::getBgImage(id);
    if (eng::Sprite* ground = eng::Sprite::create(image)) {
        addChild(ground, 1, int(id));
        ground_ = ground;
        const size_t dot = image.rfind('.');
        if (eng::Sprite* edge = eng::Sprite::create(image.substr(0, dot) + "_edge" + image.substr(dot))) {
            // Same z-order as the ground, above the sky's 0. It gets no id as tag; groundEdge_ is
            // what finds it again.
            addChild(edge, 1);
            groundEdge_ = edge;
        }
    }
    placeGround();
    // Needed even when the new ground failed to load, because skyBottom() depends on the ground's
    // height and opacity.
    placeSky();
}

void PetHomeBg::placeGround() {
    if (!ground_)
        return;
    const float top = kGroundBottom + float(ground_->getTexture()->pixelsHigh());
    const float covered = visibleRect().minY() + coveredBottom_;
    // A ground texture 400 pixels high has its top at 402, and its edge picture stands directly on
    // that line.
    placePicture(ground_, 0.f, top, covered);
    if (groundEdge_)
        placePicture(groundEdge_, 0.f, top + float(groundEdge_->getTexture()->pixelsHigh()), covered);
}

void PetHomeBg::setCoveredBottom(float points, eng::Node* cover) {
    // Stored before the early return, so a new cover of the same height still replaces the old
    // one. Without covered points no cover is held.
    bottomCover_ = eng::RefPtr<eng::Node>(points > 0.f ? cover : nullptr);
    if (points == coveredBottom_)
        return;
    coveredBottom_ = points;
    placeGround();
    placeSky();
}

eng::Node* PetHomeBg::createItemPicture(const std::string& image, bool whole) {
    const size_t dot = image.rfind('.');
    const std::string stem = image.substr(0, dot), extension = dot == std::string::npos ? "" : image.substr(dot);
    eng::Sprite* body = nullptr;
    if (!whole && eng::FileUtils::getInstance().isFileExist(stem + "_body" + extension))
        body = eng::Sprite::create(stem + "_body" + extension);
    if (!body)
        return createPicture(image);
    eng::Sprite* top = createPicture(stem + "_top" + extension);
    eng::Sprite* bottom = createPicture(stem + "_bottom" + extension);
    eng::Sprite* left = eng::Sprite::create(stem + "_left" + extension);
    eng::Sprite* right = eng::Sprite::create(stem + "_right" + extension);
    // The pieces work only as a full set; if one is missing, the whole image is used instead.
    if (!top || !bottom || !left || !right)
        return eng::Sprite::create(image);
    // Each piece at its own pixels of the whole image (points are pixels here, y up).
    const eng::Size bodySize = body->getContentSize();
    const float width = top->getContentSize().width;
    // With top and bottom 100 x 10, a body of 80 x 50 and a left piece 10 wide, the picture is 100
    // x 70. The body sits at (10, 10), the top at (0, 60) and the right piece at (90, 10).
    const float height = top->getContentSize().height + bodySize.height + bottom->getContentSize().height;
    eng::Node* picture = eng::Node::create();
    // Opacity and colour set on the container must reach the pieces, so that it fades and tints
    // like a single sprite.
    picture->setCascadeOpacityEnabled(true);
    picture->setCascadeColorEnabled(true);
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setContentSize({width, height});
    const float bodyLeft = left->getContentSize().width, bodyBottom = bottom->getContentSize().height;
    const std::pair<eng::Sprite*, eng::Vec2> pieces[] = {{body, {bodyLeft, bodyBottom}},
                                                        {top, {0.f, bodyBottom + bodySize.height}},
                                                        {bottom, {0.f, 0.f}},
                                                        {left, {0.f, bodyBottom}},
                                                        {right, {bodyLeft + bodySize.width, bodyBottom}}};
    for (const auto& [piece, at] : pieces) {
        piece->setAnchorPoint({0.f, 0.f});
        piece->setPosition(at);
        picture->addChild(piece);
    }
    return picture;
}

eng::Node* PetHomeBg::createFloor(uint32_t id) {
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create(SkinManager::getBgImage(id));
    if (!batch)
        return nullptr;
    // Rounded up so that no strip stays bare: 1000 / 354 gives 3 columns and 632 / 489 gives 2
    // rows. The tiles overhang to x = 1062 and below the world's bottom.
    const int columns = int(std::ceil(kWidth / kFloorTileWidth));
    const int rows = int(std::ceil(kFloorHeight / kFloorTileHeight));
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            eng::Sprite* tile = eng::Sprite::createWithTexture(batch->getTexture());
            // Rows go down from the floor's top edge, with tile centres at y = 387.5 and -101.5.
            tile->setPosition((float(i) + 0.5f) * kFloorTileWidth,
                              kFloorHeight - kFloorTileHeight * (float(j) + 0.5f));
            batch->addSpriteChild(tile);
        }
    }
    return batch;
}

void PetHomeBg::addItem(uint32_t id) {
    switch (SkinManager::getType(id)) {
    case SkinManager::kSky:
        setSky(id);
        return;
    case SkinManager::kGround:
        setGround(id);
        return;
    case SkinManager::kFloor:
        if (eng::Node* floor = createFloor(id))
            addChild(floor, SkinManager::kFloor, int(id));
        return;
    default:
        if (eng::Node* item = createItemPicture(SkinManager::getBgImage(id))) {
            item->setPosition(SkinManager::getSkinPosition(id));
            addChild(item, SkinManager::getSkinZOrder(id), int(id));
        }
        return;
    }
}

void PetHomeBg::removeItem(uint32_t id) {
    if (SkinManager::isFixedHouseItem(id))
        return; // sky and ground are only ever replaced
    // Works through the tag that addItem() gives each child, its id.
    removeChildByTag(int(id));
}

} // namespace game
