/*
 * Provides a table row that is built once and refitted for each section it shows. initHeader makes
 * the ribbon, the title and the padlock; bind then sets the text, sizes the ribbon around it and
 * places the title with or without the padlock. The title stays blank until the first bind. Ribbon
 * and padlock may be absent, and bind works without either.
 */
#include "game/gallery/SectionHeader.h"

#include "game/base/StringTable.h"
#include "game/library/BuiltinDataSource.h"
#include "game/ui/CardFace.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

const eng::Rect kRibbonInsets{44, 10, 12, 50};
// Beside the middle slice the ribbon is opaque from its rounded ends' widest reach over the middle's
// rows, and from its top to its lip's bottom over the middle's columns.
const eng::Rect kRibbonOpaque{16, 4, 68, 78};
constexpr float kTitleSize = 40.f;
constexpr uint32_t kTitleColor = 0xFFFFFFFF;

} // namespace

SectionHeader* SectionHeader::create() {
    auto* header = new SectionHeader();
    if (!header->initHeader()) {
        header->release();
        return nullptr;
    }
    header->autorelease();
    return header;
}

bool SectionHeader::initHeader() {
    if (!TableViewCell::init())
        return false;
    setContentSize({getScreenSize().width, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    if (auto* ribbon = CardFace::create("gallery/section_bg.png", kRibbonInsets, kRibbonOpaque)) {
        ribbon->setAnchorPoint({0.5f, 0.5f});
        ribbon->setPosition(getContentSize().width / 2, kHeight / 2 - 6);
        addChild(ribbon);
        ribbon_ = ribbon;
    }
    title_ = eng::Label::createWithSystemFont("", "bold", kTitleSize);
    title_->setTextColor(eng::Color4B::fromArgb(kTitleColor));
    title_->setAnchorPoint({0.5f, 0.5f});
    title_->setPosition(getContentSize().width / 2, kHeight / 2 - 2);
    addChild(title_, 1);
    lock_ = eng::Sprite::createWithSpriteFrameName("gallery/ic_lock_small.png");
    if (lock_)
        addChild(lock_, 1);
    return true;
}

std::string SectionHeader::titleOf(BuiltinDataSource* source, int section) {
    // After this test the source is known to be non-null.
    if (section == 0 || !source)
        return L_STR(760); // "MY GALLERY"
    const int required = source->getRequireCount(section);
    // Progress beyond the requirement is cut: 25 finished with 20 required reads "20/20".
    const int finished = std::min(source->getFinishCount(), required);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", finished, required);
    return text;
}

void SectionHeader::bind(BuiltinDataSource* source, int section) {
    title_->setString(titleOf(source, section));
    const bool shut = source && source->isSectionLocked(section);
    const float titleWidth = title_->getContentSize().width;
    // The padlock gets 40 more room. A title 200 wide gives a ribbon of 310 when open and 350 when
    // shut; the minimum of 260 applies to titles under 150 or 110.
    const float width = titleWidth + (shut ? 150.f : 110.f);
    if (ribbon_)
        ribbon_->setContentSize({std::max(width, 260.f), 84.f});
    float centre = getContentSize().width / 2;
    if (lock_) {
        lock_->setVisible(shut);
        if (shut) {
            // Lock and text centred together.
            const float lockWidth = lock_->getContentSize().width;
            // With a padlock 28 wide and a title of 200 the total is 240: the padlock is centred
            // 106 left of the middle, the title 20 right of it, with 12 between them.
            const float total = lockWidth + 12 + titleWidth;
            lock_->setPosition(centre - total / 2 + lockWidth / 2, kHeight / 2);
            title_->setPosition(centre + total / 2 - titleWidth / 2, kHeight / 2 - 2);
            return;
        }
    }
    // Also undoes the shift to the right left by an earlier bind to a shut section.
    title_->setPosition(centre, kHeight / 2 - 2);
}

} // namespace game
