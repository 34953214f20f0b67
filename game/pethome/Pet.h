#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/pet/PetListener.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class EventListenerTouchOneByOne;
}

namespace game {

class DecorSprite;

// The dog's animations: the frame pictures and their counts (kPetAnimFrames).
enum kPetAnim : int {
    kPetIdle = 0,
    kPetGame = 1,
    kPetSad = 2,
    kPetLay = 3,
    kPetPush = 4,
    kPetCatIdle = 5,
    kPetCatPush = 6,
    kPetBagOn = 7,
    kPetEat = 8,
    kPetHungry = 9,
    kPetOutBox = 10,
    kPetAnimCount
};

// The animated pixel-art dog with the outfit items it wears, its emoji bubble and its speech bubble. The
// player's own dog (create()) wears the items of PetData; another (createOther()) only the default collar.
// A 0.2 s frame timer drives the animation and the outfits. Touching the dog makes it react.
class Pet : public eng::Sprite, public PetListener {
public:
    enum Emoji { kEmojiCount = 8 };
    static constexpr float kFrameSeconds = 0.2f;
    static constexpr float kDefaultScale = 8.f;
    static constexpr uint32_t kOtherDogItem = 0x10206;
    // The hit box in the dog's own coordinates.
    static constexpr float kHitX = 12.f, kHitY = 17.f, kHitW = 25.f, kHitH = 27.f;
    // The bubbles in the dog's own coordinates: above the tallest hat, lower while the dog is sad (its
    // head hangs lower and it wears nothing then).
    static constexpr float kEmojiX = 40.f, kEmojiY = 55.f, kEmojiSadY = 46.f;
    static constexpr float kTipsBase = 57.f, kTipsSadBase = 48.f;

    static Pet* create();
    static Pet* createOther();

    // "pet/idle1/%d.png" ... for an animation; its frame count.
    static const char* getFrameFormat(int anim);
    static int getFrameCount(int anim);
    static std::string getFrameName(int anim, int frame);

    // While the dog is not at home, 1 becomes the cat (5) and 4 the cat pushing (6). Starting the running
    // animation again changes nothing; otherwise frame 0 shows and `onDone` (outbox only) is kept.
    void startAnimation(int anim, std::function<void()> onDone = {});
    void startIdleAnimation() { startAnimation(kPetIdle); }
    int getAnimation() const { return anim_; }
    int getFrame() const { return frame_; }

    // Scale 4, the in-game look; the dog ignores touches.
    void setInGame();
    void setInHud();
    // Frame 0 of the idle animation, still.
    void setInPhoto();
    // Holds the frame animation (the outfits with it); actions on the dog go on.
    void setAnimationPaused(bool paused);
    bool isAnimationPaused() const { return animationPaused_; }

    void showEmoji(int emoji, float seconds);
    void showRandomEmoji();
    void hideEmoji();
    // A bold label in a speech bubble; seconds <= 0 keeps it (and the dog untouchable) until hideTips.
    void showTips(const std::string& text, float seconds);
    void showRichText(const std::string& xml, float seconds);
    void showTips(eng::Node* content, float seconds);
    void hideTips();
    bool isShowingTips() const;
    bool isShowingEmoji() const;
    void showRandomTips();
    void showRandomActivity();

    bool isTouchable() const { return touchable_; }
    void setTouchable(bool touchable) { touchable_ = touchable; }
    void setTouchCallback(std::function<void()> callback) { touchCallback_ = std::move(callback); }
    // The hit box in the parent's coordinates.
    eng::Rect getHitBox() const;

    const std::vector<DecorSprite*>& getDecorSprites() const { return decors_; }
    eng::Node* getTipsBubble() const { return tips_.get(); }
    eng::Node* getEmojiBubble() const { return emoji_.get(); }

    void onEnter() override;
    void onExit() override;
    void onSkinItemAdded(uint32_t id) override;
    void onSkinItemRemoved(uint32_t id) override;

protected:
    Pet() = default;
    ~Pet() override;
    bool init(bool own);

private:
    void nextFrame();
    void showFrame();
    void addDecor(uint32_t id);
    void placeEmoji();
    void placeTips();

    bool own_ = true;
    int anim_ = kPetIdle;
    int frame_ = 0;
    std::vector<DecorSprite*> decors_;
    bool touchable_ = true;
    bool inGame_ = false;
    bool animationPaused_ = false;
    eng::RefPtr<eng::Sprite> emoji_;
    eng::RefPtr<eng::Sprite> emojiPicture_;
    eng::RefPtr<eng::Scale9Sprite> tips_;
    eng::RefPtr<eng::Sprite> tipsArrow_;
    eng::RefPtr<eng::Node> tipsContent_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    std::function<void()> touchCallback_;
    std::function<void()> animationDone_;
};

} // namespace game
