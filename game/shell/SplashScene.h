#pragma once

#include "engine/scene/Scene.h"

#include <array>
#include <cstdint>
#include <functional>

namespace eng {
class Label;
class LayerColor;
class Sprite;
} // namespace eng

namespace game {

class KPQButton;

// The first screen: the logo on white with loading ripples while the shared sprite sheets load in the
// background; then the player's account is signed in (anonymously when there is none yet) and the home
// scene (or, on a first run, the tutorial) replaces the splash. A failed sign-in shows a message with a skip button: a touch anywhere
// retries, skip goes on without an account.
class SplashScene : public eng::Scene {
public:
    // What the splash needs of the player's account.
    struct Account {
        std::function<bool()> isSignIn;
        std::function<bool()> isSignInBy3rdParty;
        // Creates an account for this device; the callback reports success.
        std::function<void(std::function<void(bool ok)>)> signInAnonymously;
    };
    // Replaces the account the splash signs in with (tests); an empty Account restores the player's.
    static void setAccount(Account account);

    static constexpr int kBackgroundSheetCount = 4;
    static constexpr float kSignedInHomeDelay = 3.f;
    static constexpr float kRetryDelay = 1.f;
    static constexpr float kHomeTransitionSeconds = 1.f;
    // After the first home scene shows, the launch work (house advertisement, pending links) runs.
    static constexpr float kLaunchWorkDelay = 1.1f;

    static SplashScene* create();

    // Loads, at once, every sprite sheet the splash loads for the screens after it (the pet sheet and the
    // three background sheets) and names the later screens' sheets, loaded on demand; for a start that
    // skips the splash.
    static void loadSharedSheets();

    // The scene the splash hands over to: the first-run tutorial while the launch manager says it is due
    // (no name for the dog, no level ever finished), otherwise a new home scene that runs the launch work
    // kLaunchWorkDelay after it shows. The scene stack's home factory is installed either way.
    static eng::Scene* createNextScene();

    bool isSigningIn() const { return signingIn_; }
    bool isErrorShown() const { return errorShown_; }
    bool isHomeShown() const { return homeShown_; }
    int getLoadedCount() const { return loadedCount_; }
    int64_t getStartTime() const { return startTime_; }
    // Null until the first sign-in failure.
    eng::Label* getErrorLabel() const { return errorLabel_; }
    KPQButton* getSkipButton() const { return skipButton_; }
    // The loading ripples on screen (none while the indicator is dismissed).
    int getRippleCount() const;

    void onExit() override;

private:
    bool init() override;
    void addLogo();
    void showLoading();
    void dismissLoading();
    void loadRes();
    void onBackgroundTextureLoaded();
    void loadServerData();
    void signIn();
    void showError();
    void hideError();
    void createError();
    void onTouch();
    void showHomeDelayed(float seconds);
    void showHome();
    void playExitAnimation();

    int64_t startTime_ = 0;
    bool signingIn_ = false;
    bool errorShown_ = false;
    bool homeShown_ = false;
    eng::LayerColor* backdrop_ = nullptr;
    eng::Sprite* logo_ = nullptr;
    eng::Sprite* title_ = nullptr;
    std::array<eng::Sprite*, 3> ripples_{};
    int loadedCount_ = 0;
    eng::Label* errorLabel_ = nullptr;
    KPQButton* skipButton_ = nullptr;
};

} // namespace game
