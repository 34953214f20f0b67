#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
} // namespace eng

namespace game {

class BoxPiece;
class KPQButton;
class TipsArrow;
class WizardNextButton;

// The first-run story: a text, a three-piece puzzle that builds a box, the dog coming out of the box,
// its name, the player's birthday, and the dog pointing at the play button, which leaves the story for
// the first built-in level. The steps run in order: 1 the text, 2 the puzzle, 3 the dog and its
// messages. The scene takes every touch its buttons and dialogs leave; it acts on them in steps 1 and 2.
class TutorialScene : public eng::Scene {
public:
    enum Step { kIntroStep = 1, kPuzzleStep = 2, kDogStep = 3 };
    static constexpr int kIntroTag = 1;
    static constexpr int kPuzzleTag = 2;
    static constexpr const char* kSheet = "res/tutorial.plist";
    // A tap on the text: released within the same whole second, less than 10 points from its start.
    static constexpr float kTapDistanceSquared = 100.f;
    static constexpr float kSlideSeconds = 0.2f;
    // When the dog barks, from the start of the dog step.
    static constexpr std::array<float, 6> kBarkTimes = {3.0f, 3.8f, 4.0f, 6.4f, 6.6f, 6.8f};

    static TutorialScene* create();

    void showIntroText();
    void showPuzzle();
    void showFinger(int index);
    void showDog();
    // The dog says texts[index] until NEXT, which moves on to the next text, or after the last one
    // removes the button and calls onDone.
    void showMessages(std::vector<std::string> texts, std::function<void()> onDone, size_t index = 0);
    void showNameMenu();
    void askBirthDay();
    void showPlayMenu();

    int getStep() const { return step_; }
    int getNextPiece() const { return nextPiece_; }
    BoxPiece* getPiece(int index) const;
    eng::Sprite* getDog() const { return dog_; }
    WizardNextButton* getNextButton() const { return next_; }
    eng::Sprite* getFinger() const { return finger_; }
    KPQButton* getPlayButton() const { return play_; }
    TipsArrow* getArrow() const { return arrow_; }
    // The text the dog shows now (empty while it says nothing).
    const std::string& getDogText() const { return dogText_; }

protected:
    TutorialScene() = default;
    ~TutorialScene() override;
    bool init() override;

private:
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void dogSays(const std::string& text);
    eng::Node* puzzle() const;

    int step_ = 0;
    int64_t touchDownSecond_ = 0;
    eng::Vec2 touchDownAt_;
    std::array<BoxPiece*, 3> pieces_{};
    int nextPiece_ = 0;
    eng::Sprite* dog_ = nullptr;
    WizardNextButton* next_ = nullptr;
    eng::Sprite* finger_ = nullptr;
    KPQButton* play_ = nullptr;
    TipsArrow* arrow_ = nullptr;
    std::string dogText_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
};

} // namespace game
