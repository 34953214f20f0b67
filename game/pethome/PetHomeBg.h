#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/pet/PetListener.h"

#include <cstdint>
#include <string>

namespace eng {
class Sprite;
}

namespace game {

// The home scene's background: the dog's world of 1000 x 1624 points centred on the screen, with the sky,
// the ground and every house item of PetData::skins placed in it (each a child tagged with its id). While
// on screen it follows the items the player puts in and takes out. The ground is two pictures: its opaque
// body (the item's image) and the see-through strip of hills above it (the same name with "_edge" before
// the extension); the sky is drawn only down to the body, and the sky and the body only where the screen
// shows them.
class PetHomeBg : public eng::Node, public PetListener {
public:
    static constexpr float kWidth = 1000.f;
    static constexpr float kHeight = 1624.f;
    // The tiled floor's tile and the height it covers.
    static constexpr float kFloorTileWidth = 354.f;
    static constexpr float kFloorTileHeight = 489.f;
    static constexpr float kFloorHeight = 632.f;
    // The sky hangs from this far below the world's top; the ground stands this far above its bottom.
    static constexpr float kSkyTop = 2.f;
    static constexpr float kGroundBottom = 2.f;

    static PetHomeBg* create();

    // A house item's picture, centred on its anchor like a sprite of the whole image: where the image has
    // an opaque body (the same name with "_body" before the extension), that body drawn without blending
    // and the four see-through pieces around it ("_top" and "_bottom" the whole width, "_left" and
    // "_right" between them), so the world under the body can be left out; otherwise, or with `whole`,
    // one sprite of the image. Null when the image cannot be loaded.
    static eng::Node* createItemPicture(const std::string& image, bool whole = false);

    void addItem(uint32_t id);
    void removeItem(uint32_t id);
    void setSky(uint32_t id);
    void setGround(uint32_t id);
    eng::Sprite* getSky() const { return sky_; }
    eng::Sprite* getGround() const { return ground_; }
    // The sky and the ground together fill the whole screen with opaque pixels (the world is at least as
    // large as the screen), so nothing under the world shows.
    bool coversScreen() const;
    // Something opaque covers the screen's bottom `points` (the home's tab bar): the world's pictures
    // leave those rows out. `cover` is that something, its opaque part from its origin up: while it is
    // drawn unmoved and unfaded, the world still tells the renderer that the screen is covered.
    void setCoveredBottom(float points, eng::Node* cover = nullptr);

    // While its pictures (and the cover under the rows they leave out) are drawn over the whole screen,
    // opaque and in place, tells the renderer so, and the frame skips its clear.
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void onSkinItemAdded(uint32_t id) override;
    void onSkinItemRemoved(uint32_t id) override;

protected:
    PetHomeBg() = default;
    ~PetHomeBg() override;
    bool init() override;

private:
    // The rectangle of the world that the screen shows, in the world's coordinates.
    eng::Rect visibleRect() const;
    // Shows only the part of `sprite`'s whole picture that can be seen: the picture's top left corner at
    // (`left`, `top`) in the world, nothing of it below `bottom` (where something opaque covers it) or
    // off the screen. Keeps the picture's opacity, so an opaque picture stays drawn without blending.
    void placePicture(eng::Sprite* sprite, float left, float top, float bottom) const;
    // The lowest row of the world the sky must reach: the top of the ground's opaque part, else the
    // world's bottom.
    float skyBottom() const;
    void placeSky();
    void placeGround();
    eng::Node* createFloor(uint32_t id);

    eng::Sprite* sky_ = nullptr;
    eng::Sprite* ground_ = nullptr;
    // The ground's see-through top edge, drawn over the sky.
    eng::Sprite* groundEdge_ = nullptr;
    float coveredBottom_ = 0.f;
    eng::RefPtr<eng::Node> bottomCover_;
};

} // namespace game
