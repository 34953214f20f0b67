/*
 * Builds a settings panel as high as the screen that slides in from the left. init stacks the rows
 * from the top, and a row has to be made by addRow before addSwitch or addValue can hang anything
 * on it, since both reach its button through rows_. A tap on a switch row flips the stored setting
 * and passes the same value to showSwitch, which redraws the switch and remembers what it shows.
 */
#include "game/shell/SettingDrawer.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/gallery/GalleryEntry.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LangDialog.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

constexpr float kFirstRowTop = 190.f;
constexpr float kTextLeft = 48.f;
constexpr float kTextSize = 34.f;
constexpr uint32_t kTextColor = 0xFF333333;
constexpr uint32_t kValueColor = 0xFF8B9FBE;
constexpr uint32_t kLineColor = 0xFFE3EAF5;
constexpr uint32_t kPressedRowColor = 0xFFF1F5FB;
constexpr float kSwitchWidth = 96.f;
constexpr float kSwitchHeight = 52.f;
constexpr float kRightInset = 48.f;
constexpr uint32_t kSwitchOnColor = 0xFF30AAFF;
constexpr uint32_t kSwitchOffColor = 0xFFC9D3E3;
constexpr float kShadowWidth = 10.f;
constexpr float kSlideSeconds = 0.25f;

} // namespace

SettingDrawer* SettingDrawer::show() {
    return DialogBase::show<SettingDrawer>(kFade, 0.f, nullptr);
}

SettingDrawer* SettingDrawer::create() {
    auto* drawer = new SettingDrawer();
    return eng::autoreleasedIf(drawer, drawer->init());
}

eng::Node* SettingDrawer::createContent(eng::Size size) {
    auto* panel = eng::LayerColor::create(eng::Color4B::fromArgb(0xFFFFFFFF), size.width, size.height);
    // A soft shadow where the panel meets the dimmed screen.
    auto* shadow = eng::LayerGradient::create({27, 42, 74, 40}, {27, 42, 74, 0}, {1.f, 0.f},
                                              {kShadowWidth, size.height});
    // Lies just outside the panel's right edge and fades out over 10 units; as a child of the
    // panel it slides along with it.
    shadow->setPosition(size.width, 0.f);
    panel->addChild(shadow);
    return panel;
}

bool SettingDrawer::init() {
    const eng::Size screen = getScreenSize();
    if (!DialogBase::init({kWidth, screen.height}))
        return false;
    eng::Node* panel = getContent();
    // Slides in from the left edge while it fades in.
    panel->setPosition(-kWidth / 3, 0.f);
    panel->runAction(eng::EaseOut::create(eng::MoveTo::create(kSlideSeconds, {0.f, 0.f}), 2.f));

    addRow(kSound, 99, [this] {
        // The setting is read at the tap, not kept in the closure, so each tap flips what is
        // stored at that moment.
        const bool on = !Settings::isSoundOn();
        Settings::setSoundOn(on);
        showSwitch(kSound, on);
    });
    addSwitch(kSound, Settings::isSoundOn());
    addRow(kMusic, 100, [this] {
        const bool on = !Settings::isMusicOn();
        Settings::setMusicOn(on);
        showSwitch(kMusic, on);
    });
    addSwitch(kMusic, Settings::isMusicOn());
    // The dialog stays over the drawer; a new language rebuilds the whole screen.
    addRow(kLanguage, 102, [] { LangDialog::show(); });
    // The names are fixed text, not string table entries, so each language is written in its own
    // script whichever one is active.
    addValue(kLanguage, Settings::getLang() == kLanguageChinese ? "简体中文" : "English");
    addRow(kRate, 101, [] { nimbo::rateApp(); });
    addRow(kContact, 98, [] { nimbo::sendFeedback(); });
    // This row comes last, so leaving it out opens no gap between the others.
    if (isAdminToolsAvailable())
        addRow(kAdmin, 766, [this] { // "ADMINISTRATOR"
            dismiss();
            openAdminTools();
        });
    return true;
}

KPQButton* SettingDrawer::addRow(Row row, int titleKey, std::function<void()> action) {
    // Places follow the order of the calls, not the Row value, and each call uses up one place.
    // With a panel 1334 high and rows 100 high, the third row's top edge would be at 1334 - 190 -
    // 200 = 944.
    const float top = getContent()->getContentSize().height - kFirstRowTop - kRowHeight * float(rowsShown_++);
    auto* button = KPQButton::create();
    button->setBackgroundColor({0, 0, 0, 0}, eng::Color4B::fromArgb(kPressedRowColor));
    button->setContentSize({kWidth, kRowHeight});
    button->setAnchorPoint({0.f, 1.f});
    button->setPosition(0.f, top);
    // The click is requested before the action runs, so on the sound row it comes before the
    // setting flips.
    button->setCallBack([action = std::move(action)](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        action();
    });

    auto* title = eng::Label::createWithSystemFont(L_STR(titleKey), "bold", kTextSize);
    title->setTextColor(eng::Color4B::fromArgb(kTextColor));
    title->setAnchorPoint({0.f, 0.5f});
    title->setPosition(kTextLeft, kRowHeight / 2);
    button->addChild(title);

    auto* line = eng::LayerColor::create(eng::Color4B::fromArgb(kLineColor), kWidth - 2 * kTextLeft, 2.f);
    line->setPosition(kTextLeft, 0.f);
    button->addChild(line);

    getContent()->addChild(button);
    rows_[size_t(row)] = button;
    return button;
}

void SettingDrawer::addSwitch(Row row, bool on) {
    auto* drawing = eng::DrawNode::create();
    drawing->setContentSize({kSwitchWidth, kSwitchHeight});
    drawing->setAnchorPoint({1.f, 0.5f});
    drawing->setPosition(kWidth - kRightInset, kRowHeight / 2);
    rows_[size_t(row)]->addChild(drawing);
    // Has to be stored before showSwitch, which draws into it.
    switches_[size_t(row)] = drawing;
    showSwitch(row, on);
}

void SettingDrawer::showSwitch(Row row, bool on) {
    eng::DrawNode* drawing = switches_[size_t(row)];
    switchOn_[size_t(row)] = on;
    const float radius = kSwitchHeight / 2;
    // Drawing adds to what the node already holds, so the old state is wiped first.
    drawing->clear();
    // The round ends of radius 26 widen the line from 26..70 to the full 96. The knob sits at one
    // of those two ends, 70 for on and 26 for off, over a faint shadow drawn 2 lower.
    drawing->drawSegment({radius, radius}, {kSwitchWidth - radius, radius}, radius,
                         eng::Color4F::fromArgb(on ? kSwitchOnColor : kSwitchOffColor));
    const float knobX = on ? kSwitchWidth - radius : radius;
    drawing->drawDot({knobX, radius - 2.f}, radius - 4.f, eng::Color4F::fromArgb(0x24000000));
    drawing->drawDot({knobX, radius}, radius - 5.f, eng::Color4F::fromArgb(0xFFFFFFFF));
}

void SettingDrawer::addValue(Row row, const std::string& text) {
    auto* value = eng::Label::createWithSystemFont(text, "", kTextSize - 4.f);
    value->setTextColor(eng::Color4B::fromArgb(kValueColor));
    value->setAnchorPoint({1.f, 0.5f});
    value->setPosition(kWidth - kRightInset, kRowHeight / 2);
    rows_[size_t(row)]->addChild(value);
}

// Tells the state last drawn by showSwitch, without asking Settings.
bool SettingDrawer::isSwitchOn(Row row) const {
    return switchOn_[size_t(row)];
}

} // namespace game
