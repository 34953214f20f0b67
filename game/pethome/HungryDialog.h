#pragma once

#include "game/ui/DialogBase.h"

namespace eng {
class Sprite;
}

namespace game {

class KPQButton;

// HELP: the dog in tears asks for food (or water) and YES opens the kitchen. The home screen opens it at
// start-up when PetData::shouldAskFeed() says so.
class HungryDialog : public DialogBase {
public:
    static constexpr float kWidth = 666.f;
    static constexpr float kHeight = 820.f;
    static constexpr int kFrames = 8;

    static HungryDialog* show();
    static HungryDialog* create();

    KPQButton* getYesButton() const { return yes_; }
    KPQButton* getCloseButton() const { return close_; }
    eng::Sprite* getDog() const { return dog_; }
    // 1 food, 2 water.
    int getFeedType() const { return type_; }

protected:
    HungryDialog() = default;
    bool init();
    eng::Node* createContent(eng::Size size) override;

private:
    void openKitchen();

    KPQButton* yes_ = nullptr;
    KPQButton* close_ = nullptr;
    eng::Sprite* dog_ = nullptr;
    int type_ = 1;
};

} // namespace game
