/*
 * Draws a packaged level's card directly on the card node and runs its unlocking and finishing
 * effects. setLevel removes the parts of the last bind and chooses one of three looks: the lock,
 * the ordinal with perhaps the video mark, or the thumbnail with its name plate.
 * showUnlockingAnimation turns the lock look into the ordinal look in place, without a rebind.
 * Particle bursts wait as actions on the card, and clearContent stops them, so a reused card does
 * not start a burst meant for its former level. onTap goes by the level's current state, not by
 * the parts on show.
 */
#include "game/gallery/LevelWidget2.h"

#include "game/base/Calendar.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/economy/AdManager.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/ui/CardFace.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/LevelThumb2.h"
#include "game/ui/Toast.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

#include <cstdio>

namespace game {

namespace {

// The card backgrounds are nine-slice frames with rounded corners, wholly opaque inside their
// see-through edge (2 pixels at the sides and top, the shadow's 6 at the bottom) but for the corners.
const eng::Rect kBackgroundInsets{36, 36, 24, 24};
// With the edges given above this adds up to a 96 by 96 frame: 2 + 92 + 2 across and 2 + 88 + 6
// down, measured from the top.
const eng::Rect kBackgroundOpaque{2, 2, 92, 88};
const eng::Rect kPlateInsets{18, 18, 200, 3};
constexpr float kOrdinalSize = 88.f;
constexpr float kSuffixSize = 45.f;
constexpr float kNameSize = 22.f;
constexpr float kNameWidth = 180.f;
constexpr float kThumbSide = 200.f;
constexpr float kPopSeconds = 0.15f;
// The name plate and the other marks lie over the thumbnail, and particles fly over both. The
// background is below 0, so it also stays under children added at the default order.
constexpr int kZBackground = -1;
constexpr int kZThumb = 1;
constexpr int kZMarks = 2;
constexpr int kZParticles = 3;

// The wait runs as an action on the parent, so stopping the parent's actions cancels a burst that
// has not appeared yet. file is kept as a bare pointer until the delay is over, so pass a string
// literal or something that lives as long.
void addParticles(eng::Node* parent, const char* file, float delay, eng::Vec2 at) {
    parent->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([parent, file, at] {
        if (auto* particles = eng::ParticleSystem::create(file)) {
            // No member keeps the burst, so it has to remove itself when it ends.
            particles->setAutoRemoveOnFinish(true);
            particles->setPosition(at);
            parent->addChild(particles, kZParticles);
        }
    })));
}

} // namespace

LevelWidget2* LevelWidget2::create() {
    auto* card = new LevelWidget2();
    return eng::autoreleasedIf(card, card->initCard(size()));
}

std::string LevelWidget2::ordinalSuffix(int index) {
    // The index is 0-based and the printed number is not: index 20 asks for the suffix of 21.
    return getOrdinalSuffix(index + 1);
}

void LevelWidget2::clearContent() {
    // Drops bursts still waiting on the card. The scale animations run on the parts themselves and
    // are not stopped by this call.
    stopAllActions();
    // name_ is not in the list because it is a child of plate_ and leaves with it.
    for (eng::Node* part : {background_, static_cast<eng::Node*>(ordinal_), static_cast<eng::Node*>(suffix_),
                            static_cast<eng::Node*>(lock_), static_cast<eng::Node*>(mark_),
                            static_cast<eng::Node*>(thumb_), plate_})
        if (part)
            part->removeFromParent();
    background_ = plate_ = nullptr;
    ordinal_ = suffix_ = name_ = nullptr;
    lock_ = mark_ = nullptr;
    thumb_ = nullptr;
}

void LevelWidget2::setLevel(LevelData* level) {
    clearContent();
    level_ = level;
    backgroundName_.clear();
    if (!level)
        return;
    const eng::Size box = size();
    const eng::Vec2 centre{box.width / 2, box.height / 2};
    const int index = level->getIndex();
    const bool finished = level->isFinished();
    const bool locked = level->isLocked();
    const bool unlocking = level->isUnlocking();

    char frame[32];
    // Frame 0 serves the unfinished levels, and finished ones cycle through 1 to 4: index 6 gives
    // 6 % 4 + 1 = 3.
    std::snprintf(frame, sizeof frame, "gallery/bg_%d.png", finished ? (index % 4) + 1 : 0);
    backgroundName_ = frame;
    if (auto* background = CardFace::create(frame, kBackgroundInsets, kBackgroundOpaque)) {
        background->setContentSize(box);
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(centre);
        addChild(background, kZBackground);
        background_ = background;
    }

    // A level that is unlocking still gets its lock, so that showUnlockingAnimation has one to
    // shrink.
    if (!finished && (locked || unlocking)) {
        lock_ = eng::Sprite::createWithSpriteFrameName("gallery/ic_lock.png");
        if (lock_) {
            lock_->setPosition(centre);
            addChild(lock_, kZMarks);
        }
    }
    if (!finished && !locked && !unlocking) {
        addOrdinal(false);
        if (level->requireAd())
            addMark(false);
    }
    if (!finished)
        return;

    auto* plate = eng::Scale9Sprite::createWithSpriteFrameName("gallery/name_bg.png", kPlateInsets);
    // The name is built inside the plate, so without the plate's frame name_ stays null as well.
    if (plate) {
        plate->setContentSize({236, 39});
        plate->setAnchorPoint({0.5f, 0.5f});
        plate->setPosition(box.width / 2, 56);
        addChild(plate, kZMarks);
        plate_ = plate;
        name_ = eng::Label::createWithSystemFont(level->getDisplayName(), "", kNameSize);
        name_->setTextColor(eng::Color4B::fromArgb(kNameColor));
        name_->setAnchorPoint({0.5f, 0.5f});
        name_->setPosition(236 / 2.f, 39 / 2.f);
        // A name 240 wide is scaled by 180 / 240 = 0.75, which leaves at least 28 free on each
        // side of the 236-wide plate.
        const float width = name_->getContentSize().width;
        if (width > kNameWidth)
            name_->setScale(kNameWidth / width);
        plate->addChild(name_);
    }
    thumb_ = LevelThumb2::create({kThumbSide, kThumbSide});
    thumb_->setPosition(box.width / 2, 195);
    thumb_->setData(level);
    addChild(thumb_, kZThumb);
    // The thumbnail stands at double size for 0.15 s, then shrinks until 0.35 s. The first burst
    // starts together with the shrinking, the second at 1 s, well after the landing.
    if (level->isNewFinished()) {
        thumb_->setScale(2.f);
        thumb_->runAction(eng::Sequence::create(eng::DelayTime::create(kPopSeconds),
                                                eng::ScaleTo::create(0.2f, 1.f)));
        addParticles(this, "res/list_finish_1.plist", kPopSeconds, thumb_->getPosition());
        addParticles(this, "res/list_finish_2.plist", 1.f, thumb_->getPosition());
    }
}

// Reads the index from level_, so a level must be bound first. With hidden set, number and suffix
// start at scale 0 and wait for the animation to grow them.
void LevelWidget2::addOrdinal(bool hidden) {
    const eng::Size box = size();
    const int index = level_->getIndex();
    const eng::Color4B colour = eng::Color4B::fromArgb(kOrdinalColor);
    ordinal_ = eng::Label::createWithSystemFont(std::to_string(index + 1), "bold", kOrdinalSize);
    ordinal_->setTextColor(colour);
    ordinal_->setAnchorPoint({0.5f, 0.5f});
    ordinal_->setPosition(box.width / 2, box.height / 2);
    addChild(ordinal_, kZMarks);
    // The suffix sits at the number's top right, in its own node so both can grow in together.
    suffix_ = eng::Label::createWithSystemFont(ordinalSuffix(index), "bold", kSuffixSize);
    suffix_->setTextColor(colour);
    suffix_->setAnchorPoint({0.f, 1.f});
    const eng::Size number = ordinal_->getContentSize();
    // The suffix hangs from its top left corner, 2 right of the number and 4 below its top. For a
    // number 100 by 100 on the 340 square card that is x = 170 + 50 + 2 = 222 and y = 170 + 50 - 4
    // = 216.
    suffix_->setPosition(box.width / 2 + number.width / 2 + 2, box.height / 2 + number.height / 2 - 4);
    addChild(suffix_, kZMarks);
    if (hidden) {
        ordinal_->setScale(0.f);
        suffix_->setScale(0.f);
    }
}

void LevelWidget2::addMark(bool hidden) {
    mark_ = eng::Sprite::createWithSpriteFrameName("gallery/mark_ad.png");
    if (!mark_)
        return;
    mark_->setPosition(size().width - 52, 52);
    addChild(mark_, kZMarks);
    if (hidden)
        mark_->setScale(0.f);
}

// With a delay of 1 s, the burst and the shrinking of the lock start at 1 s, the lock is gone at
// 1.15 s, and the ordinal, suffix and mark grow from 1.5 s to 1.65 s.
void LevelWidget2::showUnlockingAnimation(float delay) {
    if (!level_)
        return;
    const eng::Vec2 centre{size().width / 2, size().height / 2};
    addParticles(this, "res/list_unlock.plist", delay, centre);
    if (lock_) {
        eng::Sprite* lock = lock_;
        // Cleared at once, so getLock reports no lock and a second call does not animate it again.
        // The sprite itself stays a child until RemoveSelf.
        lock_ = nullptr;
        lock->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::ScaleTo::create(kPopSeconds, 0.f),
                                              eng::RemoveSelf::create()));
    }
    // A card bound with a lock has neither ordinal nor mark, so they are made here, hidden. Parts
    // that already exist are reused.
    if (!ordinal_)
        addOrdinal(true);
    if (!mark_ && level_->requireAd())
        addMark(true);
    for (eng::Node* part : {static_cast<eng::Node*>(ordinal_), static_cast<eng::Node*>(suffix_),
                            static_cast<eng::Node*>(mark_)}) {
        if (!part)
            continue;
        // Needed for reused parts, which are still at full size; the new ones are at 0 already.
        part->setScale(0.f);
        part->runAction(eng::Sequence::create(eng::DelayTime::create(delay + 0.5f),
                                              eng::ScaleTo::create(kPopSeconds, 1.f)));
    }
}

void LevelWidget2::onTap() {
    if (!level_)
        return;
    Sounds::playEffect(Sounds::kClick);
    eng::RefPtr<LevelData> level = level_;
    if (level->isLocked()) {
        // The number still to finish is counted per section by the packaged source. With another
        // source or none the cast gives null and the toast says 0.
        auto* builtin = dynamic_cast<BuiltinDataSource*>(level->source);
        const int left = builtin ? builtin->getLeftRequired(builtin->getSection(level.get())) : 0;
        Toast::show(L_STR2(219, left));
        return;
    }
    // Asked after the lock check, so a level that is both locked and in need of a video gets the
    // toast, not the video.
    if (level->requireAd()) {
        AdManager::getInstance().unlockLevel(level.get());
        return;
    }
    LevelOpener::open(level.get());
}

} // namespace game
