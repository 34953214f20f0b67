#pragma once

#include "game/gallery/LevelCard.h"

#include <string>

namespace eng {
class Label;
class Sprite;
} // namespace eng

namespace game {

class LevelData;
class LevelThumb2;

// A packaged level's card in the built-in gallery. Rebuilt on every bind: an unfinished open level shows
// its ordinal ("21" with "st") and, when it needs a video, the video mark; a locked or unlocking one the
// lock; a finished one its thumbnail and name plate on one of four coloured backgrounds. A newly finished
// level's thumbnail lands from twice its size among sparkles. A tap opens the level, asks for the video
// that unlocks it, or says how many levels are still to finish.
class LevelWidget2 : public LevelCard {
public:
    static constexpr float kWidth = 340.f;
    static constexpr float kHeight = 340.f;
    static constexpr uint32_t kOrdinalColor = 0xCC8F8F8F;
    static constexpr uint32_t kNameColor = 0xFF333333;

    static LevelWidget2* create();
    static eng::Size size() { return {kWidth, kHeight}; }
    // The English suffix printed beside the ordinal of the level at `index` (0-based): 1st, 2nd, 3rd,
    // 4th ... 11th ... 21st, 22nd.
    static std::string ordinalSuffix(int index);

    void setLevel(LevelData* level);
    // The lock opens after `delay`; the ordinal and the video mark grow in 0.5 s later.
    void showUnlockingAnimation(float delay);

    // The parts shown now (null when absent), for tests and the screens' checks.
    eng::Node* getBackgroundNode() const { return background_; }
    eng::Label* getOrdinal() const { return ordinal_; }
    eng::Label* getSuffix() const { return suffix_; }
    eng::Sprite* getLock() const { return lock_; }
    eng::Sprite* getMark() const { return mark_; }
    LevelThumb2* getThumb() const { return thumb_; }
    eng::Label* getNameLabel() const { return name_; }

protected:
    LevelWidget2() = default;
    void onTap() override;

private:
    void clearContent();
    void addOrdinal(bool hidden);
    void addMark(bool hidden);

    eng::Node* background_ = nullptr;
    eng::Label* ordinal_ = nullptr;
    eng::Label* suffix_ = nullptr;
    eng::Sprite* lock_ = nullptr;
    eng::Sprite* mark_ = nullptr;
    LevelThumb2* thumb_ = nullptr;
    eng::Node* plate_ = nullptr;
    eng::Label* name_ = nullptr;
};

} // namespace game
