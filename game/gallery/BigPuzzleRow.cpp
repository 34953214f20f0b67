/*
 * Draws a gallery row that shows a big puzzle as a card with its picture and description. initRow
 * builds the nodes once, and bind refills them for a puzzle number, so the same row can serve
 * another puzzle without new nodes. The puzzle data comes from loadBig, which all rows share and
 * which keeps what it has decoded.
 */
#include "game/gallery/BigPuzzleRow.h"

#include "game/base/StringTable.h"
#include "game/library/BigLevel.h"
#include "game/ui/Screen.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <map>

namespace game {

namespace {

const eng::Rect kCardInsets{36, 36, 24, 24};
constexpr float kCardWidth = 690.f;
constexpr float kCardHeight = 680.f;
constexpr float kPictureWidth = 600.f;
constexpr float kPictureHeight = 480.f;

// Decoded once per puzzle: the files do not change while the game runs.
BigLevel* loadBig(int number) {
    // The map owns the puzzles and no entry is erased here, so the plain pointers handed out stay
    // valid while the game runs.
    static std::map<int, eng::RefPtr<BigLevel>> loaded;
    auto it = loaded.find(number);
    if (it != loaded.end())
        return it->second.get();
    // Stays null when the file cannot be read, and that null is stored as well, so a missing file
    // is looked for only once.
    eng::RefPtr<BigLevel> big;
    // Numbers count from zero but files from one: number 0 reads big/1.dat.
    if (auto bytes = eng::FileUtils::getInstance().readBytes("big/" + std::to_string(number + 1) + ".dat"))
        big = BigLevel::fromMsgPack(number + 1, *bytes, StringTable::isChinese());
    loaded[number] = big;
    return big.get();
}

} // namespace

BigPuzzleRow* BigPuzzleRow::create() {
    auto* row = new BigPuzzleRow();
    if (!row->initRow()) {
        row->release();
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool BigPuzzleRow::initRow() {
    if (!TableViewCell::init())
        return false;
    const float width = getScreenSize().width;
    setContentSize({width, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    // Without the frame the row simply has no card; the title, description and picture are still
    // built.
    if (auto* card = eng::Scale9Sprite::createWithSpriteFrameName("gallery/big_bg.png", kCardInsets)) {
        card->setContentSize({kCardWidth, kCardHeight});
        card->setAnchorPoint({0.5f, 0.5f});
        card->setPosition(width / 2, kHeight / 2);
        addChild(card, -1);
    }
    title_ = eng::Label::createWithSystemFont(L_STR(218), "bold", 40.f);
    title_->setTextColor(eng::Color4B::fromArgb(0xFF5C6E8F));
    title_->setAnchorPoint({0.5f, 0.5f});
    title_->setPosition(width / 2, kHeight / 2 + kCardHeight / 2 - 56);
    addChild(title_, 1);
    desc_ = eng::Label::createWithSystemFont("", "", 26.f, {kPictureWidth, 0}, eng::TextHAlignment::kCenter);
    desc_->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBE));
    desc_->setAnchorPoint({0.5f, 0.5f});
    desc_->setPosition(width / 2, kHeight / 2 - kCardHeight / 2 + 56);
    addChild(desc_, 1);
    picture_ = eng::DrawNode::create();
    addChild(picture_, 1);
    return true;
}

bool BigPuzzleRow::bind(int number) {
    if (number == number_)
        return picture_->getParent() != nullptr;
    number_ = number;
    // The former picture and text go before the new puzzle is loaded, so a puzzle that cannot be
    // shown leaves the card empty and not with the previous one's content.
    picture_->clear();
    desc_->setString("");
    BigLevel* big = loadBig(number);
    // Sizes of zero or less are turned away because the scale below divides by them.
    if (!big || big->getWidth() <= 0 || big->getHeight() <= 0)
        return false;
    desc_->setString(big->getDesc());
    // The smaller ratio keeps the whole picture inside 600 by 480 without distortion. A puzzle of
    // 200 by 100 cells gets min(3, 4.8) = 3 and is drawn 600 by 300; one of 100 by 100 gets 4.8
    // and fills the height.
    const float scale = std::min(kPictureWidth / float(big->getWidth()), kPictureHeight / float(big->getHeight()));
    // Centres the scaled picture in the row and lifts it by 16; cell (0, 0) has its lower left
    // corner at this point.
    const eng::Vec2 origin{getContentSize().width / 2 - big->getWidth() * scale / 2,
                           kHeight / 2 - big->getHeight() * scale / 2 + 16};
    // Each visited cell becomes a square with sides of scale, so neighbouring cells touch without
    // a gap; the colour is read as ARGB.
    big->visit(0, [&](IVec2 p, int colour) {
        const eng::Vec2 a = origin + eng::Vec2(float(p.x) * scale, float(p.y) * scale);
        picture_->drawSolidRect(a, a + eng::Vec2(scale, scale), eng::Color4F::fromArgb(uint32_t(colour)));
    });
    return true;
}

} // namespace game
