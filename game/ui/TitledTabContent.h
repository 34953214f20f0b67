#pragma once

#include "engine/scene/Node.h"
#include "game/ui/TabContent.h"

namespace eng {
class Label;
}

namespace game {

// A home tab that shows its title on the home backdrop: the frame that the tabs' own screens grow into.
// Hidden until the tab is selected. It keeps no state of its own.
class TitledTabContent : public eng::Node, public TabContent {
public:
    void active() override;
    void deactive() override;
    void saveState(nlohmann::json&) override {}
    void restoreState(const nlohmann::json&) override {}

    bool isActive() const { return active_; }
    const std::string& getTitle() const;

protected:
    // Makes a T (a TitledTabContent with a default constructor) showing the text of `titleKey`.
    template <typename T>
    static T* createWithTitle(int titleKey) {
        T* content = new T();
        if (!content->initWithTitle(titleKey)) {
            content->release();
            return nullptr;
        }
        content->autorelease();
        return content;
    }
    // The title is the string table's text of `titleKey`.
    bool initWithTitle(int titleKey);

private:
    eng::Label* title_ = nullptr;
    bool active_ = false;
};

} // namespace game
