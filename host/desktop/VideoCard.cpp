/*
 * Shows a mock rewarded video as a full-window layer and reports how it went through callbacks.
 * init() builds the nodes and listeners; onEnter() registers the listeners and starts the
 * countdown, so no time passes before the card is in a scene. tick() drives the bar and text until
 * finish() marks the video watched, reports it completed and leaves the card up for a moment
 * before close(). Two flags steer the rest: watched_ is the result passed to `closed`, and closed_
 * keeps that report from being made twice.
 */
#include "host/desktop/VideoCard.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace desktop {

namespace {

// Alpha is the top byte: 0xF0 is 240 of 255, so the scene below shows through faintly.
constexpr uint32_t kBackdrop = 0xF0101828;
constexpr uint32_t kSkyTop = 0xFF5EC8FF;
constexpr uint32_t kSkyBottom = 0xFFD9F3FF;
constexpr uint32_t kTrack = 0xFF2A3A5C;
constexpr uint32_t kFill = 0xFFFFC93A;

// The picture the tiles assemble: a heart, shaded from the top left. '.' is empty.
const char* const kPicture[] = {
    ".ab.ab.",
    "abbbbbc",
    "bbbbbbc",
    ".bbbbc.",
    "..bbc..",
    "...c...",
};
// buildPicture() indexes kPicture by these two counts, so they must change with the drawing.
constexpr int kPictureRows = 6;
constexpr int kPictureColumns = 7;

// Letters other than 'a' and 'c' get the middle shade, which is how 'b' is drawn. buildPicture()
// skips '.' before it asks for a colour.
eng::Color4B tileColor(char c) {
    switch (c) {
    case 'a':
        return eng::Color4B::fromArgb(0xFFFF9DB8);
    case 'c':
        return eng::Color4B::fromArgb(0xFFD23A68);
    default:
        return eng::Color4B::fromArgb(0xFFFF5C8A);
    }
}

// Anchored at the centre, so the positions set in init() are the middle of the text.
eng::Label* boldLabel(const std::string& text, float size, uint32_t color) {
    eng::Label* label = eng::Label::createWithSystemFont(text, "bold", size);
    label->setTextColor(eng::Color4B::fromArgb(color));
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

} // namespace

// On success the card is autoreleased, so whoever wants to keep it must take a reference or add it
// to a parent.
VideoCard* VideoCard::create(Callbacks callbacks) {
    auto* card = new VideoCard();
    if (!card->init(std::move(callbacks))) {
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool VideoCard::init(Callbacks callbacks) {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    if (!eng::LayerColor::initWithColor(eng::Color4B::fromArgb(kBackdrop), screen))
        return false;
    callbacks_ = std::move(callbacks);

    // The "video": a sky-blue screen in the middle in which the picture assembles.
    const float side = std::min(screen.width - 80.f, 640.f);
    // The square leaves 40 units on either side and stops at 640: a screen 600 wide gives 520, one
    // 750 wide gives 640. The title, bar and countdown are placed relative to it, so they move
    // along when it is shifted.
    auto* sky = eng::LayerGradient::create(eng::Color4B::fromArgb(kSkyTop), eng::Color4B::fromArgb(kSkyBottom),
                                           {0.f, -1.f}, {side, side});
    sky->setPosition((screen.width - side) / 2, (screen.height - side) / 2 + 40.f);
    addChild(sky, 1);
    buildPicture(sky, side);

    // The logo is optional; if it cannot be loaded, the card goes on without it.
    if (eng::Sprite* logo = eng::Sprite::create("res/video/logo.png")) {
        logo->setPosition(screen.width / 2, sky->getPositionY() + side + 120.f);
        addChild(logo, 2);
        // The two moves cancel out, so the logo is back at its place after 1.2 s and does not
        // drift as the loop repeats.
        logo->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::EaseSineInOut::create(eng::MoveBy::create(0.6f, {0.f, 14.f})),
            eng::EaseSineInOut::create(eng::MoveBy::create(0.6f, {0.f, -14.f})))));
    }
    auto* title = boldLabel("Tessaly Tiles", 46.f, 0xFFFFFFFF);
    title->setPosition(screen.width / 2, sky->getPositionY() - 60.f);
    addChild(title, 2);
    auto* subtitle = boldLabel("A puzzle a day keeps the boredom away", 26.f, 0xFF9FB4D9);
    subtitle->setPosition(screen.width / 2, sky->getPositionY() - 104.f);
    addChild(subtitle, 2);

    // The countdown under the picture: a bar that fills and the seconds left.
    progressWidth_ = side;
    auto* track = eng::LayerColor::create(eng::Color4B::fromArgb(kTrack), side, 16.f);
    track->setPosition((screen.width - side) / 2, sky->getPositionY() - 170.f);
    addChild(track, 2);
    // A child of the track, so it starts at the track's left edge and grows to the right as tick()
    // widens it.
    progress_ = eng::LayerColor::create(eng::Color4B::fromArgb(kFill), 0.f, 16.f);
    track->addChild(progress_);
    countdown_ = boldLabel("", 30.f, 0xFFFFFFFF);
    countdown_->setPosition(screen.width / 2, track->getPositionY() - 44.f);
    addChild(countdown_, 2);

    // The close button in the top right corner: a dark disc with a white cross.
    auto* closeButton = eng::DrawNode::create();
    closeButton->drawSolidCircle({0.f, 0.f}, kCloseSize / 2, 0.f, 40, eng::Color4F::fromArgb(0xFF3A4A6C));
    // Drawn over the first disc and 4 units smaller in radius, which leaves a lighter rim.
    closeButton->drawSolidCircle({0.f, 0.f}, kCloseSize / 2 - 4.f, 0.f, 40, eng::Color4F::fromArgb(0xFF0B1222));
    const float arm = kCloseSize * 0.18f;
    closeButton->drawSegment({-arm, -arm}, {arm, arm}, 4.f, eng::Color4F::fromArgb(0xFFFFFFFF));
    closeButton->drawSegment({-arm, arm}, {arm, -arm}, 4.f, eng::Color4F::fromArgb(0xFFFFFFFF));
    closeButton->setPosition(getCloseButtonCenter());
    addChild(closeButton, 3);

    touches_ = eng::EventListenerTouchOneByOne::create();
    touches_->setSwallowTouches(true);
    // Claiming every touch, together with swallowing, keeps touches from reaching the scene under
    // the card.
    touches_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    // The hit area is a square of side kCloseSize, so the corners outside the disc count too. Only
    // the point of release matters, wherever the touch began. The location is compared without
    // conversion, so the card must sit at the origin of touch coordinates.
    touches_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        const eng::Vec2 at = touch->getLocation();
        const eng::Vec2 centre = getCloseButtonCenter();
        if (std::fabs(at.x - centre.x) <= kCloseSize / 2 && std::fabs(at.y - centre.y) <= kCloseSize / 2)
            close();
    };
    keys_ = eng::EventListenerKeyboard::create();
    keys_->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack)
            return;
        event->stopPropagation();
        close();
    };
    // The press is stopped as well as the release, so listeners further on do not get half of a
    // Back key meant for the card.
    keys_->onKeyPressed = [](eng::KeyCode key, eng::Event* event) {
        if (key == eng::KeyCode::kBack)
            event->stopPropagation();
    };
    // Sets the empty bar and the first countdown text before a frame is drawn. It needs progress_
    // and countdown_, so it has to come after both are made.
    tick(0.f);
    return true;
}

void VideoCard::buildPicture(eng::Node* screen, float side) {
    // With side 640 a tile is floor(560 / 7) = 80, which puts the picture's left edge at 40 and
    // its bottom at (640 - 480) / 2 = 80.
    const float tile = std::floor((side - 80.f) / kPictureColumns);
    const float left = (side - tile * kPictureColumns) / 2;
    const float bottom = (side - tile * kPictureRows) / 2;
    int order = 0;
    int tiles = 0;
    // The count spreads the start times over the video. The drawing has 27 tiles, so in a
    // five-second video they start about 0.148 s apart; the last starts at about 3.85 s and lands
    // near 4.35 s, before the countdown ends.
    for (int row = 0; row < kPictureRows; ++row)
        for (int column = 0; column < kPictureColumns; ++column)
            tiles += kPicture[row][column] != '.';
    // The tiles drop in over the first 80 % of the video, bottom rows first.
    const float step = kDuration * 0.8f / float(tiles);
    for (int row = kPictureRows - 1; row >= 0; --row) {
        for (int column = 0; column < kPictureColumns; ++column) {
            const char c = kPicture[row][column];
            if (c == '.')
                continue;
            // Rows are stored from the top while y grows upwards, hence the flip: with side 640
            // the last row lands at y 80 and the first at 480. Three tiles higher would start the
            // first row at 720, so its start is held at 560.
            const eng::Vec2 at(left + column * tile, bottom + (kPictureRows - 1 - row) * tile);
            // Four units smaller than its cell and set 2 units in, so neighbours stay 4 units
            // apart.
            auto* brick = eng::LayerColor::create(tileColor(c), tile - 4.f, tile - 4.f);
            auto* shine = eng::LayerColor::create(eng::Color4B(255, 255, 255, 70), tile - 4.f, 8.f);
            // Flush with the brick's top edge: in an 80-unit cell the brick is 76 high and the
            // strip covers 68 to 76.
            shine->setPosition(0.f, tile - 12.f);
            brick->addChild(shine);
            auto* shade = eng::LayerColor::create(eng::Color4B(0, 0, 0, 40), tile - 4.f, 8.f);
            brick->addChild(shade);
            // Each tile drops from a little above its place, inside the picture.
            brick->setPosition(at.x + 2.f, std::min(side - tile, at.y + 3 * tile));
            // Invisible until its delay is over; otherwise all the tiles would hang at their
            // starting heights from the beginning.
            brick->setOpacity(0);
            screen->addChild(brick);
            brick->runAction(eng::Sequence::create(
                eng::DelayTime::create(step * float(order)), eng::FadeIn::create(0.05f),
                eng::EaseBounceOut::create(eng::MoveTo::create(0.45f, {at.x + 2.f, at.y + 2.f}))));
            ++order;
        }
    }
}

// Used both to draw the button and to test touches, so the two cannot part.
eng::Vec2 VideoCard::getCloseButtonCenter() const {
    const eng::Size size = getContentSize();
    return {size.width - 24.f - kCloseSize / 2, size.height - 24.f - kCloseSize / 2};
}

// Rounds up, so a five-second video starts at 5. The small tolerance absorbs float error: at 1.0 s
// elapsed it shows 4 even if the sum fell slightly short.
int VideoCard::getSecondsLeft() const {
    return std::max(0, int(std::ceil(kDuration - elapsed_ - 1e-4f)));
}

void VideoCard::tick(float dt) {
    if (watched_)
        return;
    elapsed_ += dt;
    progress_->setContentSize({progressWidth_ * std::min(1.f, elapsed_ / kDuration), 16.f});
    // Same tolerance as in getSecondsLeft(), so the text passes from "1 s" to the earned message
    // without showing "0 s". The step that reaches the end also fills the bar, whose width is
    // capped at the full track.
    if (elapsed_ + 1e-4f >= kDuration) {
        finish();
        return;
    }
    countdown_->setString("Reward in " + std::to_string(getSecondsLeft()) + " s");
}

// watched_ is set before the callback, so closing the card from inside it already reports a
// watched video.
void VideoCard::finish() {
    watched_ = true;
    countdown_->setString("Reward earned!");
    countdown_->setTextColor(eng::Color4B::fromArgb(kFill));
    unschedule("countdown");
    if (callbacks_.completed)
        callbacks_.completed();
    scheduleOnce([this](float) { close(); }, kLinger, "linger");
}

void VideoCard::close() {
    if (closed_)
        return;
    // Set before removeFromParent(), because leaving the scene runs onExit(), which would
    // otherwise report the closing a first time. The callback comes last, when the card is already
    // out of the scene.
    closed_ = true;
    unscheduleAllCallbacks();
    eng::RefPtr<VideoCard> keep(this); // the callback may run after the card left its parent
    removeFromParent();
    if (callbacks_.closed)
        callbacks_.closed(watched_);
}

// Takes the card away without reporting anything: the callbacks are emptied first, and closed_
// keeps onExit() from treating this as a closing.
void VideoCard::detach() {
    callbacks_ = {};
    closed_ = true;
    unscheduleAllCallbacks();
    removeFromParent();
}

// Registers the listeners that init() made; onExit() removes the same two. The countdown is not
// started for a card already watched or closed.
void VideoCard::onEnter() {
    eng::LayerColor::onEnter();
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches_.get(), this);
    dispatcher->addEventListenerWithFixedPriority(keys_.get(), -1000);
    if (!watched_ && !closed_)
        schedule([this](float dt) { tick(dt); }, "countdown");
}

void VideoCard::onExit() {
    // close() and detach() set closed_ before they remove the card, so this branch is for a
    // removal that came from outside.
    if (!closed_) {
        // The scene went away under the card: the kit reports the video closed as it stood.
        closed_ = true;
        unscheduleAllCallbacks();
        if (callbacks_.closed)
            callbacks_.closed(watched_);
    }
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Removed however the card leaves, as the listeners' handlers hold a plain `this`.
    dispatcher->removeEventListener(touches_.get());
    dispatcher->removeEventListener(keys_.get());
    eng::LayerColor::onExit();
}

} // namespace desktop
