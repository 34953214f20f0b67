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

// A grid card for one level of a server list or the packaged list: who made it (the author's avatar and
// "Created by %s", or "Stage %d" and "Created by KPQ"), the thumbnail (a loading mark until the picture
// is there), the like and comment counts and the report flag of a player's level, and at the bottom the
// clear time (with the badge when it beat the world average) or "PLAY"; a locked level wears a lock.
class LevelWidget : public LevelCard {
public:
    static constexpr float kWidth = 340.f;
    static constexpr float kHeight = 440.f;
    static eng::Size size() { return {kWidth, kHeight}; }

    static LevelWidget* create(LevelData* level = nullptr);
    // "--:--" for no time, else minutes and seconds ("01:05"; minutes are not capped).
    static std::string formatClearTime(float seconds);

    void setLevel(LevelData* level);

    eng::Label* getAuthorLabel() const { return author_; }
    eng::Label* getFooterLabel() const { return footer_; }
    eng::Label* getLikesLabel() const { return likes_; }
    eng::Label* getCommentsLabel() const { return comments_; }
    eng::Sprite* getLock() const { return lock_; }
    eng::Sprite* getBadge() const { return badge_; }
    eng::Sprite* getLoading() const { return loading_; }
    KPQButton* getReportButton() const { return report_; }
    LevelThumb2* getThumb() const { return thumb_; }

protected:
    LevelWidget() = default;
    void onTap() override;

private:
    void clearContent();

    eng::Node* content_ = nullptr;
    eng::Label* author_ = nullptr;
    eng::Label* footer_ = nullptr;
    eng::Label* likes_ = nullptr;
    eng::Label* comments_ = nullptr;
    eng::Sprite* lock_ = nullptr;
    eng::Sprite* badge_ = nullptr;
    eng::Sprite* loading_ = nullptr;
    KPQButton* report_ = nullptr;
    LevelThumb2* thumb_ = nullptr;
};

} // namespace game
