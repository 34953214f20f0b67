/*
 * Presents two looks of one button, ready and sending, switched by setSending(). Going to sending
 * disables the button and swaps its label for a spinner that is made on first use and kept hidden
 * afterwards for the next time.
 */
#include "game/play/SendButton.h"

#include "game/base/StringTable.h"

#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {
namespace {

constexpr int kPublishText = 188; // "Publish"

} // namespace

SendButton* SendButton::create() {
    auto* button = new SendButton();
    if (!button->initSendButton()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool SendButton::initSendButton() {
    if (!KPQButton::init(""))
        return false;
    setBackground("comment/btn_publish.png");
    setContentSize({kWidth, kHeight});
    setText(L_STR(kPublishText), 28.f);
    enableBold();
    doLayout();
    return true;
}

void SendButton::setSending(bool sending) {
    // A repeated call with the same value changes nothing, so the spinner's turn is not restarted.
    if (sending == sending_)
        return;
    sending_ = sending;
    setEnabled(!sending);
    if (eng::Label* label = getLabel())
        label->setVisible(!sending);
    if (sending) {
        if (!spinner_) {
            spinner_ = eng::Sprite::createWithSpriteFrameName("stage/loading.png");
            // Without the sprite the button is still disabled and its text hidden;
            // setSending(false) restores both.
            if (!spinner_)
                return;
            spinner_->setPosition(kWidth / 2, kHeight / 2);
            addChild(spinner_.get(), 10);
        }
        spinner_->setVisible(true);
        spinner_->stopAllActions();
        // Half a turn in 1.5 seconds, repeated without end, makes a full turn every 3 seconds.
        spinner_->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.5f, 180.f)));
    } else if (spinner_) {
        spinner_->stopAllActions();
        spinner_->setVisible(false);
    }
}

} // namespace game
