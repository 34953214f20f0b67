/*
 * Builds a screen-sized tab page with a title near its top, and shows or hides it as the tab is
 * selected or left. initWithTitle must have succeeded before getTitle is called, because that
 * reads through the label made there.
 */
#include "game/ui/TitledTabContent.h"

#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "game/base/StringTable.h"

namespace game {

namespace {

constexpr uint32_t kTitleColor = 0xFF333333;
constexpr float kTitleSize = 44.f;
// The title sits below the top buttons of the home scene.
constexpr float kTitleTopMargin = 150.f;

} // namespace

bool TitledTabContent::initWithTitle(int titleKey) {
    if (!Node::init())
        return false;
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    setContentSize(screen);
    title_ = eng::Label::createWithSystemFont(L_STR(titleKey), "bold", kTitleSize);
    title_->setTextColor(eng::Color4B::fromArgb(kTitleColor));
    title_->setAnchorPoint({0.5f, 0.5f});
    // The label is anchored at its middle, so on a screen 1000 high the title's centre lies at y =
    // 850.
    title_->setPosition(screen.width / 2, screen.height - kTitleTopMargin);
    addChild(title_);
    // Matches active_, which starts false; active() and deactive() change the two together.
    setVisible(false);
    return true;
}

const std::string& TitledTabContent::getTitle() const {
    return title_->getString();
}

void TitledTabContent::active() {
    active_ = true;
    setVisible(true);
}

void TitledTabContent::deactive() {
    active_ = false;
    setVisible(false);
}

} // namespace game
