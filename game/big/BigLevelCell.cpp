/*
 * Builds one gallery card for a big puzzle and turns a tap on it into a notice, a replay question,
 * an unlock video or the slice screen. initCell creates the nodes once; bindData then hands the
 * cell a puzzle, and refresh sets what is visible from level_ and locked_. drawPicture redraws the
 * whole picture, called by refresh and by the "frames" timer, and tells the card face which parts
 * the picture hides. Ad rewards come through the listener that onEnter adds and onExit removes,
 * with waitingForVideo_ tying a reward to a tap on this cell.
 */
#include "game/big/BigLevelCell.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/big/BigGameScene.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/library/BigLevel.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelManager.h"
#include "game/ui/CardFace.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"
#include "game/ui/Toast.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kTitleText = 218;    // "BIG PUZZLE"
constexpr int kPlayNowText = 216;  // "PLAY NOW"
constexpr int kContinueText = 192; // "CONTINUE"
constexpr int kReplayText = 217;   // "REPLAY"
constexpr int kLockedText = 219;   // "Complete %d more puzzles to unlock it"
constexpr int kConfirmTitle = 151; // "CONFIRM"
constexpr int kReplayQuestion = 154;
constexpr int kNo = 132;
constexpr int kYes = 131;
// The box the picture is fitted into, in the card's points; drawPicture keeps the cells square, so
// one side of the box may stay partly empty.
constexpr float kPictureWidth = 600.f;
constexpr float kPictureHeight = 400.f;
constexpr float kPictureCentreY = 372.f; // in the card, above the play button
constexpr uint32_t kButtonTextColor = 0xFF71200B;

} // namespace

// Returns an autoreleased cell, so a caller that keeps it must retain it. If initCell fails, the
// reference from new is released here and the result is null.
BigLevelCell* BigLevelCell::create() {
    auto* cell = new BigLevelCell();
    if (!cell->initCell()) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

// Covers a cell destroyed while still registered, as the manager would otherwise call back into a
// deleted object.
BigLevelCell::~BigLevelCell() {
    if (listening_)
        AdManager::getInstance().removeListener(this);
}

bool BigLevelCell::initCell() {
    if (!TableViewCell::init())
        return false;
    const float width = getScreenSize().width;
    setContentSize({width, kHeight});
    setAnchorPoint({0.5f, 0.5f});

    card_ = KPQButton::create();
    card_->setContentSize({kCardWidth, kCardHeight});
    card_->doLayout();
    // The card's face: opaque inside its see-through edge (but for the corners), so a gallery's
    // backdrop leaves it out and draws its middle in its own unblended run.
    face_ = CardFace::create("gallery/bg_big.png", eng::Rect(36, 36, 24, 24), eng::Rect(2, 2, 92, 88));
    // The face sits at z -1, behind the other children of the card: picture 1, title and button 2,
    // padlock 3. The card works without it, so later uses of face_ test for null.
    if (face_) {
        face_->setContentSize({kCardWidth, kCardHeight});
        face_->setPosition(kCardWidth / 2, kCardHeight / 2);
        card_->addChild(face_, -1);
    }
    card_->setPosition(width / 2, kHeight / 2);
    card_->setCallBack([this](KPQButton*) { onClick(); });
    addChild(card_.get());

    auto* title = eng::Node::create();
    title->setAnchorPoint({0.5f, 0.5f});
    // Without the ribbon the title node keeps a zero size, and the text below is then centred on
    // the node's origin, 8 points up.
    if (eng::Sprite* ribbon = eng::Sprite::createWithSpriteFrameName("gallery/label_big.png")) {
        title->setContentSize(ribbon->getContentSize());
        ribbon->setPosition(ribbon->getContentSize().width / 2, ribbon->getContentSize().height / 2);
        title->addChild(ribbon);
    }
    eng::Label* text = eng::Label::createWithSystemFont(L_STR(kTitleText), defaultBoldFontName(), 34.f);
    text->setTextColor(eng::Color4B(255, 255, 255, 255));
    text->setPosition(title->getContentSize().width / 2, title->getContentSize().height / 2 + 8.f);
    title->addChild(text);
    title->setPosition(kCardWidth / 2, kCardHeight - 20.f);
    card_->addChild(title, 2);
    title_ = title;

    picture_ = eng::DrawNode::create();
    card_->addChild(picture_.get(), 1);

    lock_ = eng::Sprite::createWithSpriteFrameName("gallery/ic_lock_big.png");
    if (lock_) {
        lock_->setPosition(kCardWidth / 2, kCardHeight / 2);
        card_->addChild(lock_.get(), 3);
    }

    playButton_ = KPQButton::create();
    playButton_->setBackground("btn/yellow128.png", eng::Rect(30, 30, 4, 4));
    playButton_->setText(L_STR(kPlayNowText), 36.f, eng::Color4B::fromArgb(kButtonTextColor));
    playButton_->enableBold();
    playButton_->setContentSize({380.f, 110.f});
    playButton_->doLayout();
    playButton_->setPosition(kCardWidth / 2, 84.f);
    // The whole card answers the tap.
    playButton_->setTouchEnabled(false);
    card_->addChild(playButton_.get(), 2);
    return true;
}

void BigLevelCell::onEnter() {
    TableViewCell::onEnter();
    // The flag keeps add and remove calls paired, so entering twice cannot register the cell
    // twice.
    if (!listening_) {
        AdManager::getInstance().addListener(this);
        listening_ = true;
    }
    startAnimating();
}

void BigLevelCell::onExit() {
    stopAnimating();
    if (listening_) {
        AdManager::getInstance().removeListener(this);
        listening_ = false;
    }
    TableViewCell::onExit();
}

// Makes the cell show another puzzle. The frame goes back to 0 because an index reached in the
// former puzzle may lie past the new one's frames.
void BigLevelCell::bindData(BigLevel* level, bool locked) {
    level_ = level;
    locked_ = locked;
    frame_ = 0;
    // A lock still popping off belongs to the puzzle the cell showed before.
    if (lock_) {
        lock_->stopAllActions();
        lock_->setScale(1.f);
        lock_->setOpacity(255);
    }
    refresh();
    // A cell that is off screen starts its timer in onEnter instead.
    if (isRunning())
        startAnimating();
}

// Brings the nodes in line with level_ and locked_. A cell without a level looks like a locked
// one: padlock shown; title, picture and button hidden.
void BigLevelCell::refresh() {
    const bool open = level_ && !locked_;
    if (lock_)
        lock_->setVisible(!open);
    playButton_->setVisible(open);
    title_->setVisible(open);
    picture_->setVisible(open);
    // Clears the old boxes first, because a locked cell returns before drawPicture and its face
    // must then be drawn in full.
    if (face_)
        face_->setCoveredBoxes({});
    if (!open)
        return;
    // Picks the label by progress: with 0 of 5 slices done it is kPlayNowText, with 3 of 5
    // kContinueText, with all done kReplayText. A pending video overrides the 0 case, so the video
    // mark goes with kContinueText.
    int text = kContinueText;
    if (level_->isFinished())
        text = kReplayText;
    else if (level_->getFinishCount() == 0)
        text = kPlayNowText;
    const bool video = !level_->isFinished() && level_->isNextLocked();
    if (video)
        text = kContinueText;
    playButton_->setText(L_STR(text));
    playButton_->setIcon(video ? "gallery/btn_ad.png" : "");
    playButton_->setTextAlign(KPQButton::kHorizontal);
    playButton_->setTextMargin(video ? 10.f : 0.f);
    playButton_->doLayout();
    drawPicture();
}

void BigLevelCell::drawPicture() {
    picture_->clear();
    // The picture's opaque cells, in runs along each row, cover the face's middle (the picture and the
    // face share the card's space).
    std::vector<CardFace::Box> covered;
    if (level_) {
        // The smaller ratio makes the picture fit both ways. A 20 x 20 picture gives min(600 / 20,
        // 400 / 20) = 20 points a cell and an origin at (345 - 200, 372 - 200) = (145, 172).
        const float cell =
            std::min(kPictureWidth / float(level_->getWidth()), kPictureHeight / float(level_->getHeight()));
        const eng::Vec2 origin(kCardWidth / 2 - float(level_->getWidth()) * cell / 2,
                               kPictureCentreY - float(level_->getHeight()) * cell / 2);
        const int finished = level_->getFinishCount();
        for (int i = 0; i < level_->getSliceCount(); ++i) {
            const BigSlice& slice = level_->getSlice(i);
            // Slices are completed in index order, so the finish count alone separates coloured
            // slices from flat ones.
            const bool done = i < finished;
            const eng::Color4F flat = eng::Color4F::fromArgb(slice.color);
            slice.visit([&](IVec2 c) {
                const uint32_t color = done ? level_->getColor(c.x, c.y, frame_) : 0;
                // Colour 0 is a hole in this frame of a finished slice: nothing is drawn and the
                // card face stays visible there.
                if (done && color == 0)
                    return;
                const eng::Vec2 a = origin + eng::Vec2(float(c.x) * cell, float(c.y) * cell);
                const eng::Vec2 b = a + eng::Vec2(cell, cell);
                picture_->drawSolidRect(a, b, done ? eng::Color4F::fromArgb(color) : flat);
                // Only fully opaque cells may count as covering the face; behind a translucent one
                // the face still shows through.
                if (((done ? color : slice.color) >> 24) == 0xFF)
                    covered.push_back({a.x, a.y, b.x, b.y});
            });
        }
    }
    if (!face_)
        return;
    // Cells arrive slice by slice, so neighbours in a row can be far apart in the list. Sorting by
    // row, then by x, puts them next to each other for the merge below.
    std::sort(covered.begin(), covered.end(), [](const CardFace::Box& p, const CardFace::Box& q) {
        return p.y0 != q.y0 ? p.y0 < q.y0 : p.x0 < q.x0;
    });
    std::vector<CardFace::Box> runs;
    // Three cells at x 145, 165 and 185 in one row become a single box from 145 to 205. The edges
    // are compared exactly; a rounding difference just starts another box and leaves the covered
    // area the same.
    for (const CardFace::Box& box : covered)
        if (!runs.empty() && runs.back().y0 == box.y0 && runs.back().y1 == box.y1 && runs.back().x1 == box.x0)
            runs.back().x1 = box.x1; // the next cell along the row, edge to edge
        else
            runs.push_back(box);
    // The timer can redraw while the picture is hidden behind the padlock, and a hidden picture
    // covers nothing.
    face_->setCoveredBoxes(picture_->isVisible() ? std::move(runs) : std::vector<CardFace::Box>());
}

// Starts the frame timer if there is something to animate: at least two frames and one finished
// slice, since unfinished slices are flat and look the same in each frame. Repeated calls are
// harmless because a running timer is left alone.
void BigLevelCell::startAnimating() {
    if (!level_ || locked_ || level_->getFrameCount() < 2 || level_->getFinishCount() == 0 ||
        isScheduled("frames"))
        return;
    schedule(
        [this](float) {
            frame_ = (frame_ + 1) % level_->getFrameCount();
            drawPicture();
        },
        level_->getSpeed(), "frames");
}

void BigLevelCell::stopAnimating() {
    unschedule("frames");
}

// Forces the locked look first, even if the cell was already bound as open, so that there is a
// padlock to pop off.
void BigLevelCell::showUnlockAnimation(float delay) {
    locked_ = true;
    refresh();
    if (!lock_)
        return;
    lock_->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::ScaleTo::create(0.15f, 1.2f),
                              eng::Spawn::create(eng::ScaleTo::create(0.2f, 0.f), eng::FadeOut::create(0.2f)),
                              eng::CallFunc::create([this] {
                                  // The sprite is reused for later locked puzzles, so its size and
                                  // opacity are restored. locked_ must be cleared before the next
                                  // two calls, because both read it.
                                  lock_->setScale(1.f);
                                  lock_->setOpacity(255);
                                  locked_ = false;
                                  refresh();
                                  startAnimating();
                              })));
}

// Sorts out the tap in a fixed order: locked, finished, next slice behind a video, then plain
// play. Each case returns, so a tap has one outcome.
void BigLevelCell::onClick() {
    if (!level_)
        return;
    Sounds::playEffect(Sounds::kClick);
    if (locked_) {
        BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
        const int position = level_->getStoreIndex();
        // The count falls back to 0 when there is no built-in data source.
        Toast::show(L_STR2(kLockedText, builtin ? builtin->getLeftRequired(position) : 0));
        return;
    }
    nimbo::onEvent("Big_Puzzle_play");
    // The dialog's callback holds its own reference, so the answer applies to the puzzle that was
    // tapped even if the cell has been bound to another one meanwhile.
    eng::RefPtr<BigLevel> level = level_;
    if (level->isFinished()) {
        ConfirmDialog::show(kConfirmTitle, kReplayQuestion, kNo, kYes, [level](int result) {
            // A replay starts at slice 0, whereas the other paths pass -1 for the next slice.
            if (result == ConfirmDialog::kRight)
                BigGameScene::push(level.get(), 0);
        });
        return;
    }
    if (level->isNextLocked()) {
        // Set before the ad is requested, so a reward delivered during the call is accepted too.
        waitingForVideo_ = true;
        if (level->getStoreIndex() == 0)
            nimbo::onEvent("Burger_unlock_click");
        AdManager::getInstance().show(kAdUnlockBig);
        return;
    }
    BigGameScene::push(level.get(), -1);
}

void BigLevelCell::onRewardReceived(int unit) {
    // Other cells and the overview listen for the same ad unit; the flag picks out the one that
    // asked.
    if (unit != kAdUnlockBig || !waitingForVideo_ || !level_)
        return;
    // Cleared before the push so that a second reward cannot open the slice screen twice.
    waitingForVideo_ = false;
    BigGameScene::push(level_.get(), -1);
}

} // namespace game
