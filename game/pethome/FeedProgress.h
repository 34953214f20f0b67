#pragma once

#include "engine/scene/Node.h"

namespace eng {
class Scale9Sprite;
}

namespace game {

// The bar over the dog while it eats or drinks: an icon (food or water) at the left of a track that fills
// over the given duration, then removes itself.
class FeedProgress : public eng::Node {
public:
    enum Type { kFood = 0, kWater = 1 };
    static constexpr float kWidth = 300.f;
    static constexpr float kHeight = 34.f;

    static FeedProgress* create(Type type, float seconds);

    Type getType() const { return type_; }
    // 0 at the start, 1 when full.
    float getProgress() const;
    static const char* getIconName(Type type);

protected:
    FeedProgress() = default;
    bool init(Type type, float seconds);

private:
    void update(float dt) override;

    Type type_ = kFood;
    float seconds_ = 1.f;
    float elapsed_ = 0.f;
    eng::Scale9Sprite* fill_ = nullptr;
};

} // namespace game
