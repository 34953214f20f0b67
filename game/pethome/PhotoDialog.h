#pragma once

#include "game/ui/DialogBase.h"

#include <optional>
#include <string>
#include <vector>

namespace eng {
class Sprite;
}

namespace game {

class KPQButton;

// One photo of the dog's album, large: its name, the photo on its print and a share button for every
// platform the host offers. Sharing draws the photo with the game's mark into an image file and hands it to
// the host with a message; a picture that cannot be written is said so and nothing is shared. Opened from
// the gift box, the dialog has a point to fly to (the album button): on closing, the photo shrinks into it.
class PhotoDialog : public DialogBase {
public:
    static constexpr float kWidth = 694.f;
    static constexpr float kHeight = 850.f;
    static constexpr float kPhotoScale = 4.f;
    static constexpr float kShareWidth = 750.f;
    static constexpr float kShareHeight = 548.f;
    static constexpr float kSharePhotoScale = 5.14f;

    // Shows photo `index` when the dog has brought it; null (and nothing shown) for any other index.
    static PhotoDialog* show(int index);
    static PhotoDialog* create(int index);

    // The text shared with the picture: the invitation and the store link.
    static std::string getShareMessage();

    int getIndex() const { return index_; }
    // Where the photo flies on closing (world coordinates); without one the dialog shrinks away.
    void setFlyTo(eng::Vec2 worldPoint) { flyTo_ = worldPoint; }
    const std::optional<eng::Vec2>& getFlyTo() const { return flyTo_; }
    // Closes: with a fly-to point the photo flies there and the dialog fades, otherwise it shrinks.
    void close();
    // Draws the picture and shares it through `platform`; ignored while an earlier share is being written.
    void share(int platform);
    bool isSharing() const { return sharing_; }
    bool isClosing() const { return closing_; }

    eng::Sprite* getPhoto() const { return photo_; }
    KPQButton* getCloseButton() const { return close_; }
    const std::vector<KPQButton*>& getShareButtons() const { return shareButtons_; }

protected:
    PhotoDialog() = default;
    bool init(int index);

private:
    void onCancel() override { close(); }
    eng::Node* createShareImage() const;

    int index_ = -1;
    std::optional<eng::Vec2> flyTo_;
    eng::Sprite* photo_ = nullptr;
    eng::Node* print_ = nullptr;
    KPQButton* close_ = nullptr;
    std::vector<KPQButton*> shareButtons_;
    bool sharing_ = false;
    bool closing_ = false;
};

} // namespace game
