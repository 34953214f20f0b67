#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

namespace game {

class EditorScene;

// The moving overlay: a full-screen 40 % black layer that swallows every touch while it shows, with four
// arrows that shift the drawing one cell and a done button that hides it.
class MoveTools : public eng::LayerColor {
public:
    static MoveTools* create(EditorScene* editor);
    eng::Node* getArrow(int direction) const;
    eng::Node* getDoneButton() const { return done_; }

protected:
    MoveTools() = default;
    ~MoveTools() override;
    bool init(EditorScene* editor);

private:
    EditorScene* editor_ = nullptr;
    eng::Node* arrows_[4] = {};
    eng::Node* done_ = nullptr;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
};

} // namespace game
