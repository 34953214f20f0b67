#pragma once

#include "engine/scene/Node.h"
#include "game/pet/PetListener.h"

#include <cstdint>

namespace eng {
class Sprite;
}

namespace game {

// The home scene's background: the dog's world of 1000 x 1624 points centred on the screen, with the sky,
// the ground and every house item of PetData::skins placed in it (each a child tagged with its id). While
// on screen it follows the items the player puts in and takes out.
class PetHomeBg : public eng::Node, public PetListener {
public:
    static constexpr float kWidth = 1000.f;
    static constexpr float kHeight = 1624.f;
    // The tiled floor's tile and the height it covers.
    static constexpr float kFloorTileWidth = 354.f;
    static constexpr float kFloorTileHeight = 489.f;
    static constexpr float kFloorHeight = 632.f;

    static PetHomeBg* create();

    void addItem(uint32_t id);
    void removeItem(uint32_t id);
    void setSky(uint32_t id);
    void setGround(uint32_t id);
    eng::Sprite* getSky() const { return sky_; }
    eng::Sprite* getGround() const { return ground_; }

    void onEnter() override;
    void onExit() override;
    void onSkinItemAdded(uint32_t id) override;
    void onSkinItemRemoved(uint32_t id) override;

protected:
    PetHomeBg() = default;
    ~PetHomeBg() override;
    bool init() override;

private:
    // A sprite of its own image file, cropped to the window's size around its centre.
    static eng::Sprite* createBgSprite(const std::string& file);
    eng::Node* createFloor(uint32_t id);

    eng::Sprite* sky_ = nullptr;
    eng::Sprite* ground_ = nullptr;
};

} // namespace game
