#pragma once

#include "game/pet/PetListener.h"
#include "game/ui/TipsArrow.h"
#include "game/ui/TitledTabContent.h"

#include <deque>
#include <functional>
#include <string>

namespace eng {
class EventListenerTouchOneByOne;
}

namespace game {

class KPQButton;
class Pet;
class PetInfoView;
class PetOutFlag;

// The pet home tab: by the dog's state the dog or its trip flag, the name badge, the side menu (photos, skin
// shop, kitchen), the play button, the entries of the daily features, the gift box after a trip, and a queue
// of the dog's hints with a pointing arrow. Rebuilt whenever the dog's state changes.
class FirstTabContent : public TitledTabContent, public PetListener {
public:
    // One hint: what the dog says and, optionally, what the arrow points at.
    struct TipsData {
        std::string text;
        bool richText = false;
        eng::Node* target = nullptr;
        TipsArrow::kDir dir = TipsArrow::kAbove;
    };
    static constexpr int kDailyEntryTag = 99;
    static constexpr float kIdleTipsSeconds = 10.f;
    // The side menu (photos, skins, kitchen) at the top right.
    static constexpr eng::Size kMenuSize{95.f, 340.f};
    static constexpr float kMenuRight = 20.f;
    static constexpr float kMenuTop = 116.f;
    static constexpr float kMenuInset = 18.f;

    // The album button's place in the tab, where a new photo flies.
    static eng::Vec2 getAlbumButtonPoint();

    static FirstTabContent* create();

    void active() override;
    void deactive() override;

    void showTips(std::deque<TipsData> list, bool cancelable, std::function<void()> onFinished = {});
    void showNextTips();
    void hideTips();
    void onPetStateChanged() override;

    Pet* getPet() const { return pet_; }
    PetInfoView* getInfoView() const { return info_; }
    PetOutFlag* getOutFlag() const { return outFlag_; }
    KPQButton* getGiftBox() const { return giftBox_; }
    KPQButton* getPlayButton() const { return playButton_; }
    KPQButton* getAlbumButton() const { return albumButton_; }
    KPQButton* getSkinButton() const { return skinButton_; }
    KPQButton* getFeedButton() const { return feedButton_; }
    eng::Node* getCheckInEntry() const { return checkInEntry_; }
    KPQButton* getDailyEntry() const { return dailyEntry_; }
    TipsArrow* getArrow() const { return arrow_; }
    size_t getQueuedTipsCount() const { return tips_.size(); }
    bool isBuilt() const { return built_; }

    // What the play button does: the built-in gallery once a built-in level is finished, else the first
    // built-in level.
    static void openLevels();
    // The return dialog (PetBackDialog); its Open shows the gift at home.
    static void showReturn();
    void openGiftBox();

protected:
    FirstTabContent() = default;
    ~FirstTabContent() override;
    bool init();

private:
    void createContent();
    void createPet();
    void addInfoView();
    void createMenu();
    void createPlayButton();
    void createEntries();
    void createGiftBox();
    void createUCGWizard();
    void showOneTips(const TipsData& tips);
    void showRandomTips();
    TipsData hungerTips();
    void afterGift(bool photo);

    bool built_ = false;
    Pet* pet_ = nullptr;
    PetInfoView* info_ = nullptr;
    PetOutFlag* outFlag_ = nullptr;
    KPQButton* giftBox_ = nullptr;
    KPQButton* playButton_ = nullptr;
    KPQButton* albumButton_ = nullptr;
    KPQButton* skinButton_ = nullptr;
    KPQButton* feedButton_ = nullptr;
    eng::Node* checkInEntry_ = nullptr;
    KPQButton* dailyEntry_ = nullptr;
    TipsArrow* arrow_ = nullptr;
    std::deque<TipsData> tips_;
    bool tipsCancelable_ = true;
    std::function<void()> tipsFinished_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
};

} // namespace game
