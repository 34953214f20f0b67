#pragma once

#include "game/ui/TableViewCell.h"

namespace eng {
class Label;
}

namespace game {

class BuiltinDataSource;

// The header row of one built-in section: "MY GALLERY" over the first section; over a later one the
// progress towards opening it, "%d/%d" of the finished levels (at most the number required) and the
// number required, with a padlock while the section is shut.
class SectionHeader : public TableViewCell {
public:
    static constexpr float kHeight = 118.f;
    static SectionHeader* create();

    void bind(BuiltinDataSource* source, int section);
    // The header's text for a section.
    static std::string titleOf(BuiltinDataSource* source, int section);
    eng::Label* getTitle() const { return title_; }

protected:
    SectionHeader() = default;
    bool initHeader();

private:
    eng::Label* title_ = nullptr;
    eng::Node* lock_ = nullptr;
    eng::Node* ribbon_ = nullptr;
};

} // namespace game
