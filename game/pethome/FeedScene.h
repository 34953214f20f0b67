#pragma once

#include "engine/base/RefPtr.h"
#include "game/economy/AdListener.h"
#include "game/pethome/PetOverlay.h"

#include <functional>
#include <vector>

namespace eng {
class Sprite;
}

namespace game {

class KPQButton;
class Pet;
class PetHud;
class TipsArrow;

// The kitchen, an overlay over the running scene: the dog on its rug, the food and water buttons, the play
// button, the back button, the pet badge and the coin badge. A meal or a drink is paid with an item, else
// 50 coins, else a rewarded video (units 'food' and 'water'); it fills a bar over the dog, shows the bowl
// and drops five bricks on the floor, which fly to the badge when touched. It swallows every touch.
//
// Paying happens once per press: presses while the dog eats or drinks, or while a video is asked for, are
// ignored, and only the video that was asked for feeds the dog, once.
class FeedScene : public PetOverlay, public AdListener {
public:
    static constexpr int kZOrder = 200;
    static constexpr int kBricks = 5;
    static constexpr int kPrice = 50;
    static constexpr float kEatSeconds = 4.f;
    static constexpr float kDrinkSeconds = 3.5f;
    // The bricks' spots on the floor, relative to the screen centre.
    static constexpr float kBrickSpots[kBricks][2] = {
        {-264.f, -290.f}, {-123.f, -336.f}, {-20.f, -322.f}, {162.f, -266.f}, {245.f, -320.f}};

    // Creates the kitchen and puts it over the running scene.
    static FeedScene* show();
    static FeedScene* create();

    // Closes once; the close callback runs.
    void dismiss();
    void setCloseCallback(std::function<void()> callback) { closed_ = std::move(callback); }

    void eatFood();
    void drinkWater();
    void playGame();
    // Collects a brick lying on the floor (ignores one that is not).
    void collectBrick(eng::Sprite* brick);

    bool isBusy() const { return busy_; }
    bool isDismissed() const { return dismissed_; }
    // The video unit asked for and not answered yet; -1 without one.
    int getPendingVideo() const { return pendingVideo_; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getBricks() const { return bricks_; }
    Pet* getPet() const { return pet_; }
    PetHud* getHud() const { return hud_; }
    KPQButton* getFoodButton() const { return foodButton_; }
    KPQButton* getWaterButton() const { return waterButton_; }
    KPQButton* getPlayButton() const { return playButton_; }
    KPQButton* getBackButton() const { return backButton_; }
    TipsArrow* getArrow() const { return arrow_; }

    void onRewardReceived(int unit) override;
    void onRewardMissed(int unit, bool failed) override;

    void onEnter() override;
    void onExit() override;

protected:
    FeedScene() = default;
    ~FeedScene() override;
    bool init() override;
    bool onTouchBegan(eng::Touch* touch) override;

private:
    KPQButton* createFeedButton(const char* picture);
    void updateFood();
    void updateWater();
    void updatePrice(KPQButton* button, int items);
    void showDogTips(int text, float seconds);
    void pointAt(eng::Node* node);
    void hideTips();
    void showEatAnimation();
    void showDrinkAnimation();
    void showBowl(const char* frames, int count, float seconds, float visible);
    void afterFeed();
    void showBrick();
    void autoCollectBricksIfAny();
    void showGameButton();

    Pet* pet_ = nullptr;
    PetHud* hud_ = nullptr;
    KPQButton* foodButton_ = nullptr;
    KPQButton* waterButton_ = nullptr;
    KPQButton* playButton_ = nullptr;
    KPQButton* backButton_ = nullptr;
    TipsArrow* arrow_ = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> bricks_;
    bool busy_ = false;
    bool dismissed_ = false;
    int pendingVideo_ = -1;
    int collected_ = 0;
    std::function<void()> closed_;
};

} // namespace game
