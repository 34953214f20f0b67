/*
 * Shows a picture with its name on a card, from one of two sources: a level, drawn as an animated
 * thumbnail, or a ready-made node. The two init methods store the source and the name, build the
 * base dialog, and then share addTexts(), which picks the drawing by whether picture_ is set.
 * show() and showPicture() also put the dialog up and report the same event, while create() only
 * builds it.
 */
#include "game/play/RevealDialog.h"

#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelThumb.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"

namespace game {
namespace {

constexpr int kTitleText = 159;  // "PREVIEW"
constexpr int kAnswerText = 160; // "Here is the puzzle answer!"
constexpr int kReviewText = 161; // "You can review it unlimited in this stage"
constexpr int kGotItText = 162;  // "Got it!"
// Colours are written as ARGB, the order fromArgb() reads, so the leading FF means fully opaque.
constexpr uint32_t kBlueText = 0xFF0755BF;
constexpr uint32_t kButtonText = 0xFF71200B;
constexpr float kNameBandHeight = 64.f;
// The card sits a little above the screen's centre.
constexpr float kRaise = 50.f;

// Returns the label already added to its parent, so that a caller can go on adjusting it, as
// addTexts() does for the name.
eng::Label* addLabel(eng::Node* parent, const std::string& text, bool bold, float size, uint32_t color,
                     eng::Vec2 at) {
    eng::Label* label =
        eng::Label::createWithSystemFont(text, bold ? defaultBoldFontName() : defaultFontName(), size);
    label->setTextColor(eng::Color4B::fromArgb(color));
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

} // namespace

RevealDialog* RevealDialog::show(LevelData* level) {
    RevealDialog* dialog = create(level);
    if (!dialog)
        return nullptr;
    dialog->doShow(kPop);
    nimbo::onEvent("Stage_preview_show");
    return dialog;
}

RevealDialog* RevealDialog::create(LevelData* level) {
    auto* dialog = new RevealDialog();
    return eng::autoreleasedIf(dialog, dialog->init(level));
}

bool RevealDialog::init(LevelData* level) {
    // Checked before anything else because the display name is read from the level two lines on.
    if (!level)
        return false;
    level_ = level;
    name_ = level->getDisplayName();
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    addTexts();
    return true;
}

RevealDialog* RevealDialog::showPicture(eng::Node* picture, const std::string& name) {
    auto* dialog = new RevealDialog();
    // A null picture or a failed base dialog ends here, before anything is shown or the event is
    // reported.
    if (!eng::autoreleasedIf(dialog, dialog->initWithPicture(picture, name)))
        return nullptr;
    dialog->doShow(kPop);
    nimbo::onEvent("Stage_preview_show");
    return dialog;
}

bool RevealDialog::initWithPicture(eng::Node* picture, const std::string& name) {
    // This refusal also protects addTexts(): on this path level_ stays null, so picture_ must be
    // set to keep it out of the thumbnail branch.
    if (!picture)
        return false;
    picture_ = picture;
    name_ = name;
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    addTexts();
    return true;
}

eng::Node* RevealDialog::createContent(eng::Size size) {
    eng::Node* content = createHeadedPanel(size);
    content->setPosition(getCenter() + eng::Vec2(0.f, kRaise));
    return content;
}

// Needs the panel that getContent() returns, so it runs after DialogBase::init(). Heights are
// measured from the panel's bottom edge, except the title's, which hangs 52 below the top.
void RevealDialog::addTexts() {
    eng::Node* content = getContent();
    const float width = content->getContentSize().width;
    const float top = content->getContentSize().height;
    const eng::Color4B white(255, 255, 255, 255);

    addLabel(content, L_STR(kTitleText), true, 48.f, 0xFFFFFFFF, {width / 2, top - 52.f});
    // The picture and the thumbnail share one centre. With a side of 444 at height 588 the drawing
    // reaches from 366 to 810, which keeps it 12 clear of the name band, whose top is at 322 + 32
    // = 354.
    if (picture_) {
        picture_->setPosition(width / 2, 588.f);
        content->addChild(picture_.get());
    } else if (LevelThumb* thumb = LevelThumb::create(level_.get(), {kThumbSide, kThumbSide}, 0.f, true)) {
        thumb->setPosition(width / 2, 588.f);
        content->addChild(thumb);
        thumb->startAnimating();
    }
    // The card is white: the white name stands on a band of the header's blue.
    if (eng::Scale9Sprite* band =
            eng::Scale9Sprite::createWithSpriteFrameName("reveal/name_band.png", eng::Rect(30, 30, 4, 4))) {
        band->setContentSize({width - 48.f, kNameBandHeight});
        band->setPosition(width / 2, 322.f);
        content->addChild(band);
    }
    eng::Label* name =
        addLabel(content, name_, true, 48.f, 0xFFFFFFFF, {width / 2, 320.f});
    // The name gets a box 96 narrower than the card, against 48 for the band, so it keeps a margin
    // inside the band. On a 674 wide card that is 578 within 626. A longer name is shrunk to fit
    // the box instead of running over.
    name->setDimensions(width - 96.f, 48.f);
    name->setAlignment(eng::TextHAlignment::kCenter, eng::TextVAlignment::kCenter);
    name->setOverflow(eng::Label::Overflow::kShrink);
    name->setTextColor(white);
    addLabel(content, L_STR(kAnswerText), false, 32.f, kBlueText, {width / 2, 258.f});
    addLabel(content, L_STR(kReviewText), false, 24.f, kBlueText, {width / 2, 224.f});

    KPQButton* gotIt = KPQButton::create();
    gotIt->setBackground("btn/yellow128.png", eng::Rect(30, 30, 4, 4));
    gotIt->setText(L_STR(kGotItText), 40.f, eng::Color4B::fromArgb(kButtonText));
    gotIt->enableBold();
    gotIt->setContentSize({440.f, 128.f});
    gotIt->setPosition(width / 2, 120.f);
    gotIt->setCallBack([this](KPQButton*) { dismiss(); });
    content->addChild(gotIt);
}

} // namespace game
