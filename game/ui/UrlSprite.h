#pragma once

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"

#include <string>

namespace game {

// A remote image fitted into a box with its proportions kept. Rebound to another URL while a download
// runs, it shows only the newest URL's image: a late answer for an older one changes nothing. It keeps
// itself alive until the answer of each request it made.
class UrlSprite : public eng::Sprite {
public:
    static UrlSprite* create(eng::Size size, const std::string& url = "");
    ~UrlSprite() override;

    // Nothing when `url` is the URL already shown or asked for.
    void setUrl(const std::string& url);
    void loadImage(const std::string& url);
    // Shows the sprite frame while no image is shown.
    void setPlaceHolder(const std::string& frameName);

    const std::string& getUrl() const { return url_; }
    eng::Size getBoxSize() const { return box_; }
    bool hasImage() const { return hasImage_; }

protected:
    UrlSprite() = default;
    bool initWithBox(eng::Size size, const std::string& url);

private:
    void showFile(const std::string& path);
    void releaseTexture();

    eng::Size box_;
    std::string url_;
    bool hasImage_ = false;
};

} // namespace game
