#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {
class ClippingNode;
class Sprite;
class Texture;
} // namespace eng

namespace game {

// A remote image cut to a circle the node's width across (overlapping it by 2 points on every side), with
// an optional ring in front and a round placeholder until the image arrives. Rebound to another URL while
// a download runs, it shows only the newest URL's image. It keeps itself alive until each answer.
class RoundUrlSprite : public eng::Node {
public:
    static RoundUrlSprite* create(eng::Size size, const std::string& url = "");
    ~RoundUrlSprite() override;

    // Stores the URL and loads it when not empty.
    void displayUrl(const std::string& url);
    void loadImage(const std::string& url);
    // A round version of the frame while no image is shown.
    void setPlaceHolder(const std::string& frameName);
    void setBorderRes(const std::string& frameName);
    void setBorderWidth(float width);
    // The sprite scaled to cover the node's size + (4, 4) and clipped to the circle of that size, placed
    // at (-2, -2).
    eng::Node* createRoundSprite(eng::Sprite* sprite);
    void createBorder();
    void clearTextureCache();

    const std::string& getUrl() const { return url_; }
    eng::Node* getContent() const { return content_; }
    eng::Node* getPlaceholder() const { return placeholder_; }
    eng::Sprite* getBorder() const { return border_; }

protected:
    RoundUrlSprite() = default;
    bool initWithSize(eng::Size size, const std::string& url);

private:
    void showFile(const std::string& path);

    eng::Node* content_ = nullptr;
    eng::Sprite* border_ = nullptr;
    eng::Node* placeholder_ = nullptr;
    eng::RefPtr<eng::Texture> texture_;
    std::string borderRes_;
    float borderWidth_ = 0.f;
    std::string url_;
};

} // namespace game
