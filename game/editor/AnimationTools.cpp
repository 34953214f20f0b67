/*
 * Steps through, adds, deletes and plays the frames of the drawing, keeping a row of cards in line
 * with the editor's frames. The editor holds the frames: an add or delete changes them there
 * first, then syncFrames rebuilds the cards. A click on a frame's card and the playback timer both
 * end in setSelectedFrame, which moves the highlight, switches the editor's frame and reports the
 * index to DrawTools. The playing flag and speed index are shared by the buttons and the timer;
 * addFrame and delFrame do nothing while playing.
 */
#include "game/editor/AnimationTools.h"

#include "engine/nodes/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/ui/ListView.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/editor/DrawTools.h"
#include "game/editor/EditorScene.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/EditorTools.h"
#include "game/editor/FrameButton.h"
#include "game/model/LevelDataInternal.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Toast.h"

namespace game {

namespace {
// Icon i belongs to kFactors[i], which multiplies the time per frame: factor 2 doubles the time,
// hence the 0.5 speed icon.
const char* const kSpeedIcons[3] = {"e/speed_0.5.png", "e/speed_1.png", "e/speed_2.png"};
const char* const kTimerKey = "tools";
const eng::Rect kSelectorInsets{32.f, 32.f, 14.f, 18.f};
constexpr float kListX = 24.f;
constexpr float kListY = 104.f;
constexpr float kListHeight = 200.f;
} // namespace

constexpr float AnimationTools::kFactors[3];

AnimationTools* AnimationTools::create(DrawTools* tools, EditorScene* editor) {
    auto* node = new AnimationTools();
    if (!node->init(tools, editor)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool AnimationTools::init(DrawTools* tools, EditorScene* editor) {
    if (!eng::Node::init())
        return false;
    tools_ = tools;
    editor_ = editor;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    setContentSize({width, kHeight});
    auto* divider = eng::LayerColor::create(eng::Color4B::fromArgb(EditorTools::kDividerColor), width - 40.f, 2.f);
    divider->setPosition(20.f, 100.f);
    addChild(divider);

    const char* const icons[4] = {"e/speed_bg.png", "e/btn_delete.png", "e/btn_add.png", "e/btn_play.png"};
    for (int i = 0; i < 4; ++i) {
        KPQButton* button = KPQButton::create(icons[i]);
        button->setContentSize({92.f, 92.f});
        // Centres each button in one of four equal columns: a width of 720 gives columns of 173,
        // with centres at 100.5, 273.5, 446.5 and 619.5.
        button->setPosition(14.f + (width - 28.f) / 4.f * (float(i) + 0.5f), 50.f);
        button->setTag(i);
        button->setCallBack([this, i](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            switch (i) {
            case kSpeed: adjustSpeed(); break;
            case kDelete: delFrame(); break;
            case kAdd: addFrame(); break;
            default: togglePlay(); break;
            }
        });
        addChild(button);
        buttons_[i] = button;
    }
    // Tag 1 is how adjustSpeed finds this mark again to change its picture.
    if (eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName(kSpeedIcons[speedIndex_])) {
        mark->setPosition(46.f, 50.f);
        buttons_[kSpeed]->addChild(mark, 1, 1);
    }

    list_ = eng::ListView::create({width - 48.f, kListHeight}, eng::ScrollView::Direction::kHorizontal);
    list_->setPosition(kListX, kListY);
    list_->setGravity(eng::ListView::Gravity::kCenterVertical);
    list_->setItemsMargin(6.f);
    list_->setPadding(4.f, 0.f, 4.f, 0.f);
    addChild(list_);
    // Held by a reference of its own, because it moves from card to card and must outlive the card
    // it hangs on.
    selector_ = eng::Scale9Sprite::createWithSpriteFrameName("e/selector.png", kSelectorInsets);
    syncFrames();
    return true;
}

FrameButton* AnimationTools::makeFrameButton(int tag) {
    FrameButton* button = FrameButton::create(tag);
    button->addClickEventListener([this](eng::Widget* w) { onFrameClick(static_cast<FrameButton*>(w)); });
    return button;
}

// Rebuilds every card instead of patching the list, since a card's tag is its frame index and an
// insert or delete shifts the later ones. Card pointers taken before the call are stale after it.
void AnimationTools::syncFrames() {
    // The selector is taken off its card and selected_ cleared before the cards are removed, so
    // that neither refers to a removed card.
    if (selector_)
        selector_->removeFromParent();
    selected_ = nullptr;
    list_->removeAllItems();
    for (int i = 0; i < editor_->getFrameCount(); ++i)
        list_->pushBackItem(makeFrameButton(i));
    list_->pushBackItem(makeFrameButton(FrameButton::kAddTag));
    // Lays the cards out at once, because addFrame and realDelFrame scroll to the selected one
    // right after.
    list_->forceDoLayout();
    FrameButton* current = getFrameButton(editor_->getAnimationFrameIndex());
    selected_ = current;
    if (current)
        current->setSelected(true);
    updateSelector();
    tools_->onFrameChanged(editor_->getAnimationFrameIndex());
}

FrameButton* AnimationTools::getFrameButton(int tag) const {
    for (const auto& item : list_->getItems())
        if (item->getTag() == tag)
            return static_cast<FrameButton*>(item.get());
    return nullptr;
}

FrameButton* AnimationTools::getAddFrameButton() const {
    return getFrameButton(FrameButton::kAddTag);
}

KPQButton* AnimationTools::getButton(int tag) const {
    return tag >= 0 && tag < 4 ? buttons_[tag] : nullptr;
}

// Hangs the selector on the selected card, so that it scrolls along with it. Being 4 wider and 16
// taller than the card and centred on it, it stands out 2 points at each side and 8 above and
// below.
void AnimationTools::updateSelector() {
    if (!selector_ || !selected_)
        return;
    if (selector_->getParent() != selected_) {
        selector_->removeFromParent();
        selected_->addChild(selector_.get(), 5);
    }
    const eng::Size size = selected_->getContentSize();
    selector_->setContentSize({size.width + 4.f, size.height + 16.f});
    selector_->setPosition(size.width / 2, size.height / 2);
}

void AnimationTools::scrollTo(FrameButton* button) {
    const size_t index = list_->getIndex(button);
    if (index != eng::ListView::kNoIndex)
        list_->scrollToItem(index, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.2f);
}

void AnimationTools::onFrameClick(FrameButton* button) {
    // Playback stops first: addFrame refuses while playing, and the next tick would move the
    // selection off the card just clicked.
    stopAnimating();
    Sounds::playEffect(Sounds::kClick);
    if (button == selected_)
        return;
    if (button->getTag() == FrameButton::kAddTag) {
        // addFrame copies the frame being edited, so going to the last one first puts the copy at
        // the end: with 3 frames, index 2 is copied to index 3.
        editor_->setAnimationFrame(editor_->getFrameCount() - 1, false);
        addFrame();
        return;
    }
    setSelectedFrame(button);
}

void AnimationTools::setSelectedFrame(FrameButton* button) {
    if (!button)
        return;
    // With a single frame, playback picks the card that is already selected; it is switched off
    // and on again and so stays selected.
    if (selected_)
        selected_->setSelected(false);
    selected_ = button;
    button->setSelected(true);
    updateSelector();
    editor_->setAnimationFrame(button->getTag(), playing_);
    tools_->onFrameChanged(button->getTag());
}

void AnimationTools::addFrame() {
    if (playing_)
        return;
    if (!editor_->canAddFrame()) {
        Toast::show(L_STR(kTextTooFewBlocks));
        return;
    }
    // The editor copies the frame being edited to the next place; the list follows it.
    editor_->addAnimationFrame();
    syncFrames();
    scrollTo(selected_);
}

void AnimationTools::delFrame() {
    if (playing_ || editor_->getFrameCount() <= 1)
        return;
    // The frame is deleted only once the dialog's left button is pressed; any other answer keeps
    // it.
    ConfirmDialog::show(kTextDeleteTitle, kTextDeleteFrameQuestion, kTextDeleteButton, kTextCancelButton,
                        [this](int button) {
                            if (button == ConfirmDialog::kLeft)
                                realDelFrame();
                        });
}

void AnimationTools::realDelFrame() {
    // Checked again because the answer comes later than delFrame's own check, and the last frame
    // must stay.
    if (editor_->getFrameCount() <= 1)
        return;
    editor_->delAnimationFrame();
    syncFrames();
    scrollTo(selected_);
}

void AnimationTools::schedulePlayback() {
    // The interval is worked out when the timer is scheduled, so adjustSpeed schedules again under
    // the same key to apply a new speed during playback.
    schedule([this](float dt) { nextFrame(dt); }, kBlockAnimationDuration * kFactors[speedIndex_], kTimerKey);
}

void AnimationTools::togglePlay() {
    playing_ = !playing_;
    buttons_[kPlay]->setIcon(playing_ ? "e/btn_pause.png" : "e/btn_play.png");
    if (playing_)
        schedulePlayback();
    else
        unschedule(kTimerKey);
}

void AnimationTools::stopAnimating() {
    if (playing_)
        togglePlay();
}

void AnimationTools::nextFrame(float) {
    const int count = editor_->getFrameCount();
    // Wraps from the last frame to the first: with 3 frames, tag 2 gives (2 + 1) % 3 = 0. The "+"
    // card is not in the count, so playback never lands on it.
    const int next = selected_ ? (selected_->getTag() + 1) % count : 0;
    FrameButton* button = getFrameButton(next);
    setSelectedFrame(button);
    scrollTo(button);
}

void AnimationTools::adjustSpeed() {
    // Goes 1, 2, 0 and round again. While paused, the timer takes up the new index at the next
    // togglePlay.
    speedIndex_ = (speedIndex_ + 1) % 3;
    if (auto* mark = dynamic_cast<eng::Sprite*>(buttons_[kSpeed]->getChildByTag(1)))
        mark->setSpriteFrame(kSpeedIcons[speedIndex_]);
    editor_->setSpeed(kBlockAnimationDuration * kFactors[speedIndex_]);
    if (playing_)
        schedulePlayback();
}

void AnimationTools::show() {
    setVisible(true);
}

void AnimationTools::dismiss() {
    setVisible(false);
    // Without this the timer would go on changing the editor's frame while the tab is hidden.
    stopAnimating();
}

} // namespace game
