#pragma once

#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace eng {
class ClippingNode;
}

namespace game {

// A picture that can be pressed: sized to the picture, which is centred in it, with a pressed look of
// white at alpha 0x66 over the picture's opaque pixels only (alpha above one half), visible while the
// press lasts. A press released over it calls the callback.
class AdImageView : public eng::Widget {
public:
    // `path` is an image file (a downloaded picture); null when it cannot be loaded.
    static AdImageView* create(const std::string& path);

    void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    bool isHighlightShown() const;

protected:
    AdImageView() = default;
    bool initWithPath(const std::string& path);
    void onPressStateChanged(bool highlighted) override;

private:
    eng::ClippingNode* highlight_ = nullptr;
    std::function<void()> callback_;
};

} // namespace game
