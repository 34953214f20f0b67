#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace eng {
class Sprite;
}

namespace game {

// The comment dialog's "Publish" button. While a comment is being sent it is disabled and shows a
// turning spinner in place of its text.
class SendButton : public KPQButton {
public:
    static constexpr float kWidth = 153.f;
    static constexpr float kHeight = 82.f;

    static SendButton* create();

    void setSending(bool sending);
    bool isSending() const { return sending_; }
    eng::Sprite* getSpinner() const { return spinner_.get(); }

protected:
    SendButton() = default;
    bool initSendButton();

private:
    bool sending_ = false;
    eng::RefPtr<eng::Sprite> spinner_;
};

} // namespace game
