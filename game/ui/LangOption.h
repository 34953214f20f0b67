#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {
class Sprite;
}

namespace game {

// One row of the language dialog: the language's name at the left, the selector mark at the right while
// the row is chosen, and a thin grey rule along its bottom. A tap on the row clicks it.
class LangOption : public eng::Widget {
public:
    static constexpr float kWidth = 604.f;
    static constexpr float kHeight = 120.f;

    static LangOption* create(const std::string& name, int language);

    int getLanguage() const { return language_; }
    void setSelected(bool selected);
    bool isSelected() const;

protected:
    LangOption() = default;
    bool init(const std::string& name, int language);

private:
    int language_ = 0;
    eng::Sprite* selector_ = nullptr;
};

} // namespace game
