#pragma once

#include "engine/base/Color.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace eng {
class Label;
}

namespace game {

class KPQButton;

// The bar across the top of list screens: a back button with its title at the left, a centred title, and
// an optional icon button at the right, over the bar's background. Its lower-left corner is its position;
// it stands at the top of the screen.
class NavigationBar : public eng::Node {
public:
    using Callback = std::function<void()>;

    static constexpr float kHeight = 100.f;
    static constexpr float kNotchHeight = 160.f;
    // The height of the row the buttons and the title sit on, from the bar's bottom.
    static constexpr float kRowY = 55.f;
    static constexpr eng::Color4B kTextColor{0x8B, 0x9F, 0xBD, 0xFF};

    // The height for this screen: taller on screens with a top notch.
    static float defaultHeight();
    // A height below 10 means the default; a transparent bar draws no background.
    static NavigationBar* create(float height = 0.f, bool transparent = false);

    // The back button "<" with `title` beside it; a press plays the click and calls `callback`.
    void setBackButton(const std::string& title, Callback callback);
    void setTitle(const std::string& text);
    // An icon button at the right end; a press plays the click and calls `callback`.
    void setRightButton(const std::string& icon, Callback callback);

    KPQButton* getBackButton() const { return backButton_; }
    KPQButton* getRightButton() const { return rightButton_; }
    eng::Label* getTitleLabel() const { return title_; }

protected:
    NavigationBar() = default;
    bool init(float height, bool transparent);

private:
    KPQButton* backButton_ = nullptr;
    KPQButton* rightButton_ = nullptr;
    eng::Label* title_ = nullptr;
};

} // namespace game
