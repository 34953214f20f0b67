#pragma once

#include "game/ui/DialogBase.h"

#include "engine/base/RefPtr.h"

#include <string>

namespace game {

class LevelData;

// "Here is the puzzle answer!": the finished picture of the level being played, animated, on a blue
// card with its name and a "Got it!" button that closes it.
class RevealDialog : public DialogBase {
public:
    static constexpr float kWidth = 674.f;
    static constexpr float kHeight = 963.f;
    static constexpr float kThumbSide = 444.f;

    // Opens the dialog over the running scene (null when it could not be built).
    static RevealDialog* show(LevelData* level);
    static RevealDialog* create(LevelData* level);
    // The same card around another picture (a node of at most kThumbSide square, drawn at the thumbnail's
    // place) under its name: a big puzzle's slice.
    static RevealDialog* showPicture(eng::Node* picture, const std::string& name);

protected:
    RevealDialog() = default;
    bool init(LevelData* level);
    bool initWithPicture(eng::Node* picture, const std::string& name);
    eng::Node* createContent(eng::Size size) override;

private:
    void addTexts();

    eng::RefPtr<LevelData> level_;
    eng::RefPtr<eng::Node> picture_;
    std::string name_;
};

} // namespace game
