/*
 * Builds one page of the book as a tree of nodes and answers which photo lies under a point. init
 * picks two entries from the photo list, turns unusable ones into -1 and has createPrint build a
 * print for each place, filled or empty. Later queries read the stored numbers and prints, so the
 * page does not follow changes to the list it was made from.
 */
#include "game/pethome/PicturePage.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/base/StringTable.h"
#include "game/pet/PetData.h"
#include "game/ui/Fonts.h"

#include <cstdio>
#include <string>

namespace game {

namespace {

constexpr int kEmptyText = 163;
constexpr uint32_t kNumberColor = 0xFF8B9FBD;
constexpr uint32_t kEmptyColor = 0xFFA2A2A2;
constexpr uint32_t kNameColor = 0xFF5B6B8C;
// A print: the photo (144 x 104 pixels at scale 4) on white with a strip for its name below.
constexpr float kPrintWidth = 616.f;
constexpr float kPrintHeight = 486.f;
constexpr float kPhotoMargin = 20.f;
constexpr float kNameStrip = 50.f;
// Heights of the print centres, the upper place first. They are 520 apart and a print is 486 high,
// which leaves 34 points between the two before tilting.
constexpr float kPrintCentres[PicturePage::kPlaces] = {818.f, 298.f};
constexpr float kTilts[PicturePage::kPlaces] = {-1.5f, 1.2f};

} // namespace

PicturePage* PicturePage::create(int index, const std::vector<int>& photos, int pageCount) {
    auto* page = new PicturePage();
    if (!page->init(index, photos, pageCount)) {
        page->release();
        return nullptr;
    }
    page->autorelease();
    return page;
}

bool PicturePage::init(int index, const std::vector<int>& photos, int pageCount) {
    if (!Node::init())
        return false;
    index_ = index;
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    // Opacity and colour are passed on here and again in createPrint, so that fading or tinting
    // the page reaches the pictures and labels inside the prints.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    if (auto* paper =
            eng::Scale9Sprite::createWithSpriteFrameName("pet/picbook_bg.png", eng::Rect(60, 60, 20, 20))) {
        paper->setContentSize({kWidth, kHeight});
        paper->setAnchorPoint({0.f, 0.f});
        addChild(paper, 0);
    }
    for (int place = 0; place < kPlaces; ++place) {
        // Page 3 takes entries 6 and 7. With seven photos in the list, entry 6 fills the upper
        // place and the lower one stays empty.
        const size_t k = size_t(2 * index + place);
        const int photo = k < photos.size() ? photos[k] : -1;
        // A number outside the known photos is treated as an empty place, so createPrint asks
        // PetData only for names and images in range.
        photos_[place] = photo >= 0 && photo < PetData::kPhotoCount ? photo : -1;
        prints_[place] = createPrint(photos_[place], kTilts[place]);
        // Shifted 12 points right of the middle, as is the page number below.
        prints_[place]->setPosition(kWidth / 2 + 12.f, kPrintCentres[place]);
        addChild(prints_[place], 1);
    }
    char number[32];
    std::snprintf(number, sizeof number, "%d/%d", index + 1, pageCount);
    auto* label = eng::Label::createWithTTF(number, defaultBoldFontName(), 32.f);
    label->setTextColor(eng::Color4B::fromArgb(kNumberColor));
    label->setPosition(kWidth / 2 + 12.f, 38.f);
    addChild(label, 2);
    return true;
}

// Returns a print even when an image frame is missing: the card, picture and tape are each left
// out if their sprite is null. A negative photo gives the empty look.
eng::Node* PicturePage::createPrint(int photo, float tilt) {
    eng::Node* print = eng::Node::create();
    print->setContentSize({kPrintWidth, kPrintHeight});
    print->setAnchorPoint({0.5f, 0.5f});
    print->setRotation(tilt);
    print->setCascadeOpacityEnabled(true);
    print->setCascadeColorEnabled(true);
    if (auto* card =
            eng::Scale9Sprite::createWithSpriteFrameName("photo/pic_shadow.png", eng::Rect(24, 24, 12, 12))) {
        card->setContentSize({kPrintWidth, kPrintHeight});
        card->setAnchorPoint({0.f, 0.f});
        print->addChild(card, 0);
    }
    // The middle of the area above the name strip: 50 + 436 / 2 = 268. A photo 104 pixels high at
    // scale 4 is 416 points, so it spans 60 to 476 and leaves 10 points above and below.
    const float photoY = kNameStrip + (kPrintHeight - kNameStrip) / 2;
    const std::string res = photo >= 0 ? PetData::getPhotoRes(photo) : "photo/0.png";
    if (auto* picture = eng::Sprite::createWithSpriteFrameName(res)) {
        picture->setScale(kPhotoScale);
        picture->setPosition(kPrintWidth / 2, photoY);
        print->addChild(picture, 1);
    }
    if (photo >= 0) {
        auto* name = eng::Label::createWithTTF(PetData::getPhotoName(photo), defaultBoldFontName(), 28.f);
        name->setTextColor(eng::Color4B::fromArgb(kNameColor));
        name->setPosition(kPrintWidth / 2, kNameStrip / 2 + 6.f);
        print->addChild(name, 2);
    } else {
        auto* empty = eng::Label::createWithTTF(L_STR(kEmptyText), defaultBoldFontName(), 22.f, {520.f, 0.f},
                                                eng::TextHAlignment::kCenter);
        empty->setTextColor(eng::Color4B::fromArgb(kEmptyColor));
        // At 268 - 138 = 130 the text lies over the lower part of the picture, and its higher
        // order keeps it in front.
        empty->setPosition(kPrintWidth / 2, photoY - 138.f);
        print->addChild(empty, 2);
    }
    if (auto* tape = eng::Sprite::createWithSpriteFrameName("photo/tape.png")) {
        tape->setPosition(kPrintWidth / 2, kPrintHeight - 4.f);
        // The tape is a child of the print and inherits its tilt. A print at -1.5 degrees turns
        // its tape by 3, so the tape stands at +1.5 on the page and leans the other way.
        tape->setRotation(-tilt * 2.f);
        print->addChild(tape, 3);
    }
    return print;
}

int PicturePage::getPhoto(int place) const {
    return place >= 0 && place < kPlaces ? photos_[place] : -1;
}

eng::Node* PicturePage::getPrint(int place) const {
    return place >= 0 && place < kPlaces ? prints_[place] : nullptr;
}

// Tests the whole print, including its white border and name strip, and not just the picture.
int PicturePage::photoAt(eng::Vec2 worldPoint) const {
    for (int place = 0; place < kPlaces; ++place) {
        if (photos_[place] < 0 || !prints_[place])
            continue;
        // Conversion into the print's own space undoes its tilt and the page's scale, so the point
        // can be compared with the unscaled print size.
        const eng::Vec2 local = prints_[place]->convertToNodeSpace(worldPoint);
        if (local.x >= 0 && local.y >= 0 && local.x <= kPrintWidth && local.y <= kPrintHeight)
            return photos_[place];
    }
    return -1;
}

} // namespace game
