#pragma once

#include "game/gallery/LevelGallery.h"
#include "game/online/FriendListener.h"

#include <vector>

namespace eng {
class ScrollView;
}

namespace game {

class PopularHeaderView;

// The popular levels under a header of recommended artists ("POPULAR ARTIST", their cards, then
// "POPULAR PUZZLES"). It asks the friend manager for recommendations when shown and keeps the latest.
class PopularLevelGallery : public LevelGallery, public FriendListener {
public:
    static PopularLevelGallery* create(eng::Size size);
    ~PopularLevelGallery() override;

    void active() override;
    void onNewRecommendation(const std::vector<eng::RefPtr<User>>& users) override;
    const std::vector<eng::RefPtr<User>>& getRecommended() const { return users_; }
    PopularHeaderView* getHeaderView() const { return header_; }

protected:
    PopularLevelGallery() = default;
    eng::Node* createHeader() override;

private:
    std::vector<eng::RefPtr<User>> users_;
    PopularHeaderView* header_ = nullptr;
};

// The popular page's header: the two titles and a sideways row of recommendation cards.
class PopularHeaderView : public eng::Node {
public:
    static constexpr float kHeight = 372.f;
    static constexpr float kTitleOnlyHeight = 56.f;
    static PopularHeaderView* create(float width);
    void showUserCards(const std::vector<eng::RefPtr<User>>& users);
    int getCardCount() const;

protected:
    PopularHeaderView() = default;
    bool initHeader(float width);

private:
    eng::ScrollView* row_ = nullptr;
    eng::Node* artists_ = nullptr;
};

} // namespace game
