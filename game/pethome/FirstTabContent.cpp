/*
 * Fills the home tab according to the dog's state and leads the player through hints. active
 * builds the content on the first showing; from then on onPetStateChanged tears it down and calls
 * createContent again. Hints wait in tips_: showTips starts a list, touches and closing overlays
 * move it on through showNextTips, and showOneTips draws bubble and arrow. A gift passes through
 * openGiftBox, its dialog and afterGift, which confirms the return and queues the next hints. The
 * hooks kept at the top let openLevels reach the gallery or a level.
 */
#include "game/pethome/FirstTabContent.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "game/base/Calendar.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/daily/DailyEntry.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"
#include "game/pethome/NewSkinDialog.h"
#include "game/pethome/Pet.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/pethome/PetInfoView.h"
#include "game/pethome/PetNameDialog.h"
#include "game/pethome/BusStation.h"
#include "game/pethome/FeedScene.h"
#include "game/pethome/PetBackDialog.h"
#include "game/pethome/PetOutFlag.h"
#include "game/pethome/PhotoDialog.h"
#include "game/pethome/SkinShop.h"
#include "game/shop/ShopEntry.h"
#include "game/ui/Align.h"
#include "game/ui/FirstUseTips.h"
#include "game/ui/Fonts.h"
#include "game/ui/HomeNavigation.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include <ctime>

namespace game {

namespace {

// A static inside a function is built on first use, so hooks can be installed at any point of
// start-up. One that was not installed is empty and must be tested before its call.
PetHomeHooks& hooks() {
    static PetHomeHooks installed;
    return installed;
}

constexpr int kContentZ = 10;
constexpr int kArrowZ = 300;

KPQButton* menuButton(const char* icon, int text) {
    KPQButton* button = KPQButton::create(icon);
    button->setText(L_STR(text), 20.f, eng::Color4B::fromArgb(0xFF8B9FBE));
    button->enableBold();
    button->setTextMargin(-10.f);
    button->setTextAlign(KPQButton::kVertical);
    return button;
}

} // namespace

const PetHomeHooks& getPetHomeHooks() {
    return hooks();
}

void installPetHomeHooks(PetHomeHooks installed) {
    hooks() = std::move(installed);
}

void showPetNameDialog(std::function<void()> onClosed) {
    if (PetNameDialog* dialog = PetNameDialog::show())
        dialog->setDismissCallback(std::move(onClosed));
}

void openSkinShop() {
    if (SkinShop* shop = SkinShop::create()) {
        if (eng::Scene* scene = getCurrentScene())
            scene->addChild(shop, 200);
        shop->show();
    }
}

FirstTabContent* FirstTabContent::create() {
    auto* content = new FirstTabContent();
    if (!content->init()) {
        content->release();
        return nullptr;
    }
    content->autorelease();
    return content;
}

bool FirstTabContent::init() {
    if (!initWithTitle(72))
        return false;
    // The dog's home is its own title: the tab's name stays in the tab bar.
    for (const auto& child : getChildren())
        if (dynamic_cast<eng::Label*>(child.get()))
            child->setVisible(false);
    setContentSize(getScreenSize());
    PetData::load()->addListener(this);

    // While the dog shows a hint, the tab takes every touch its buttons leave, to move the queue on.
    touchListener_ = eng::EventListenerTouchOneByOne::create();
    // Only touches that onTouchBegan accepts are swallowed. Without a bubble on show, or with
    // nothing left to advance or close, it refuses them and they pass on.
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](eng::Touch*, eng::Event*) {
        return isVisible() && pet_ && pet_->isShowingTips() &&
               (!tips_.empty() || tipsCancelable_ || tipsFinished_);
    };
    // Three cases in turn: a waiting hint is shown, else a cancelable list is closed, else the
    // finishing step runs.
    touchListener_->onTouchEnded = [this](eng::Touch*, eng::Event*) {
        if (!tips_.empty()) {
            showNextTips();
        } else if (tipsCancelable_) {
            hideTips();
        } else if (tipsFinished_) {
            // A copy is called, because the step may rebuild the tab, and onPetStateChanged clears
            // tipsFinished_ while the function is still running.
            auto finished = tipsFinished_;
            finished();
        }
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);
    return true;
}

FirstTabContent::~FirstTabContent() {
    PetData::load()->removeListener(this);
    if (touchListener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
}

void FirstTabContent::active() {
    TitledTabContent::active();
    if (!built_) {
        built_ = true;
        createContent();
    }
}

void FirstTabContent::deactive() {
    TitledTabContent::deactive();
    hideTips();
}

void FirstTabContent::onPetStateChanged() {
    // A tab not built yet needs no rebuild: active will read the state as it is then.
    if (!built_)
        return;
    // Walks a copy of the child list, since removeFromParent changes the original. Labels stay,
    // among them the title hidden in init.
    for (const auto& child : std::vector<eng::RefPtr<eng::Node>>(getChildren()))
        if (!dynamic_cast<eng::Label*>(child.get()))
            child->removeFromParent();
    unschedule("idleTips");
    // Plain pointers to children just removed, so they are cleared before createContent, which
    // sets only those the new state has.
    pet_ = nullptr;
    info_ = nullptr;
    outFlag_ = nullptr;
    giftBox_ = nullptr;
    playButton_ = albumButton_ = skinButton_ = feedButton_ = dailyEntry_ = nullptr;
    checkInEntry_ = nullptr;
    arrow_ = nullptr;
    tips_.clear();
    tipsFinished_ = nullptr;
    tipsCancelable_ = true;
    createContent();
}

// Leaving or away shows the info view and the out flag, home the info view and the dog, and a gift
// the dog with its box, or at level 2 the hints of createUCGWizard. Entries, menu and play button
// are left out for a gift and for kBack, so their pointers stay null and a hint cannot point at
// them.
void FirstTabContent::createContent() {
    PetData* pet = PetData::load();
    const PetData::kState state = pet->getState();
    const eng::Vec2 center = getCenter();
    if (state == PetData::kLeaving || state == PetData::kAway) {
        addInfoView();
        outFlag_ = PetOutFlag::create();
        if (outFlag_) {
            // A bus stop on screen announces the return itself.
            outFlag_->setTimeUpCallback([] {
                if (!BusStation::getShowing())
                    showReturn();
            });
            outFlag_->setTouchable(true);
            outFlag_->setScale(0.7f);
            outFlag_->setPosition(center + eng::Vec2(0, 56));
            addChild(outFlag_, kContentZ);
        }
    } else if (state == PetData::kGift) {
        createPet();
        if (pet->getLevel() == 2)
            createUCGWizard();
        else
            createGiftBox();
    } else if (state == PetData::kHome) {
        addInfoView();
        createPet();
        // Fires once. The dog may be gone or already speaking by then, so both are tested when it
        // runs.
        scheduleOnce(
            [this](float) {
                if (pet_ && !pet_->isShowingTips() && !pet_->isShowingEmoji())
                    showRandomTips();
            },
            kIdleTipsSeconds, "idleTips");
    }
    if (state != PetData::kBack && state != PetData::kGift) {
        createEntries();
        createMenu();
        createPlayButton();
    }
}

void FirstTabContent::addInfoView() {
    info_ = PetInfoView::create();
    if (!info_)
        return;
    addChild(info_, kContentZ);
    Align(info_).centerX().topMargin(10);
}

void FirstTabContent::createPet() {
    pet_ = Pet::create();
    if (!pet_)
        return;
    pet_->setPosition(getCenter() + eng::Vec2(0, -80));
    addChild(pet_, kContentZ);
}

void FirstTabContent::createEntries() {
    // The daily check-in's floating gift (none once today's claims are used up).
    checkInEntry_ = createCheckInEntry();
    if (checkInEntry_) {
        checkInEntry_->setPosition(80.f, getTop() - 190.f);
        addChild(checkInEntry_, 100);
    }

    // The daily puzzle calendar's entry.
    dailyEntry_ = createDailyEntryButton();
    addChild(dailyEntry_, kContentZ, kDailyEntryTag);
    Align(dailyEntry_).leftMargin(20).bottomMargin(260 + getSafeBottom());
}

void FirstTabContent::createMenu() {
    // Away from home the album still opens, while the skin and feed buttons are disabled and use
    // other pictures.
    const bool home = PetData::load()->isHome();
    auto* menu = eng::Scale9Sprite::createWithSpriteFrameName("pet/menu_bg.png", eng::Rect(10, 36, 75, 28));
    if (!menu)
        return;
    menu->setContentSize(kMenuSize);
    addChild(menu, kContentZ);
    Align(menu).rightMargin(kMenuRight).topMargin(kMenuTop);

    albumButton_ = menuButton("pet/btn_album.png", 69);
    albumButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        nimbo::onEvent("Pet_home_album");
        hideTips();
        openPictureBook();
    });
    skinButton_ = menuButton(home ? "pet/btn_skin.png" : "pet/btn_skin_dis.png", 70);
    skinButton_->setEnabled(home);
    skinButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (SkinShop* shop = SkinShop::create()) {
            shop->setDismissCallback([this] { showNextTips(); });
            if (eng::Scene* scene = getCurrentScene())
                scene->addChild(shop, 200);
            shop->show();
        }
    });
    feedButton_ = menuButton(home ? "pet/btn_feed.png" : "pet/btn_feed_dis.png", 71);
    feedButton_->setEnabled(home);
    feedButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        nimbo::onEvent("Pet_home_feed");
        // Hides the bubble but keeps tips_, so closing the kitchen shows the next waiting hint, or
        // just clears up when none is left.
        hideTips();
        if (FeedScene* kitchen = FeedScene::show())
            kitchen->setCloseCallback([this] { showNextTips(); });
    });
    const eng::Size size = menu->getContentSize();
    menu->addChild(albumButton_);
    menu->addChild(skinButton_);
    menu->addChild(feedButton_);
    // The layout settles the button heights that the positions below need: album against the top
    // inset, feed against the bottom one.
    albumButton_->doLayout();
    skinButton_->doLayout();
    feedButton_->doLayout();
    albumButton_->setPosition(size.width / 2, size.height - kMenuInset - albumButton_->getContentSize().height / 2);
    skinButton_->setPosition(size.width / 2, size.height / 2);
    feedButton_->setPosition(size.width / 2, kMenuInset + feedButton_->getContentSize().height / 2);
}

eng::Vec2 FirstTabContent::getAlbumButtonPoint() {
    // Where createMenu puts it, whether or not the menu shows now (not while a gift waits).
    KPQButton* probe = menuButton("pet/btn_album.png", 69);
    probe->doLayout();
    return {getScreenSize().width - kMenuRight - kMenuSize.width / 2,
            getTop() - kMenuTop - kMenuInset - probe->getContentSize().height / 2};
}

void FirstTabContent::createPlayButton() {
    playButton_ = createPetPlayButton();
    addChild(playButton_, kContentZ + 1);
    Align(playButton_).rightMargin(16).bottomMargin(248 + getSafeBottom());
    if (auto* sparkle = eng::ParticleSystem::create("res/particle_entry.plist")) {
        // Read after Align has placed the button; the lower layer keeps the sparkle behind it.
        sparkle->setPosition(playButton_->getPosition());
        addChild(sparkle, kContentZ);
    }
}

void FirstTabContent::openLevels() {
    BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
    // One finished level is enough for the gallery, if its hook is installed. Otherwise the first
    // unfinished level opens: with the first two finished, the third. If all are finished, the
    // search leaves the first level chosen.
    const bool anyFinished = builtin && builtin->getFinishCount() > 0;
    if (anyFinished && hooks().openBuiltinGallery) {
        hooks().openBuiltinGallery();
        return;
    }
    if (builtin && builtin->getCount() > 0 && hooks().openLevel) {
        // Before the gallery exists, the first built-in level the player has not finished yet.
        LevelData* level = builtin->getLevels().front().get();
        for (const auto& each : builtin->getLevels())
            if (!each->isFinished()) {
                level = each.get();
                break;
            }
        hooks().openLevel(level);
    }
}

void FirstTabContent::showReturn() {
    PetBackDialog::showDelayed(0.f, nullptr);
}

void FirstTabContent::createGiftBox() {
    if (pet_)
        pet_->showTips(L_STR(47), 0.f);
    giftBox_ = KPQButton::create("pet/back_gift_box.png");
    giftBox_->setPosition(getCenter() + eng::Vec2(0, -303));
    giftBox_->setCallBack([this](KPQButton*) { openGiftBox(); });
    addChild(giftBox_, 20);
    giftBox_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateTo::create(0.1f, 6.f), eng::RotateTo::create(0.1f, -6.f),
                              eng::RotateTo::create(0.1f, 0.f), eng::DelayTime::create(1.2f))));
}

void FirstTabContent::openGiftBox() {
    Sounds::playEffect(Sounds::kWin);
    PetData* pet = PetData::load();
    const int level = pet->getLevel();
    const PetGift gift = pet->getNewGift();
    // Disabled while the dialog is open, so that a second press does not fetch another gift.
    if (giftBox_)
        giftBox_->setEnabled(false);
    if (gift.isPhoto) {
        // The photo is shown large, then flies into the album button.
        PhotoDialog* dialog = PhotoDialog::show(int(gift.value));
        // A missing dialog must not stop the flow: afterGift confirms the return, so it runs at
        // once, here and for skins below.
        if (!dialog) {
            afterGift(true);
            return;
        }
        // The album button does not exist in the gift state, so the photo is sent to the place it
        // will take.
        dialog->setFlyTo(convertToWorldSpace(getAlbumButtonPoint()));
        dialog->setDismissCallback([this] { afterGift(true); });
        return;
    }
    if (level == 1)
        nimbo::onEvent("Pet_level2_outfit_get");
    else
        nimbo::onEvent(SkinManager::isOutfit(gift.value) ? "Pet_trip_back_outfit_get"
                                                         : "Pet_trip_back_house_get");
    if (NewSkinDialog* dialog = NewSkinDialog::show(gift.value))
        dialog->setDismissCallback([this] { afterGift(false); });
    else
        afterGift(false);
}

void FirstTabContent::afterGift(bool photo) {
    PetData* pet = PetData::load();
    // Has to come first: the buttons used below exist only after the rebuild, which also empties
    // the hint queue.
    pet->confirmBack(); // rebuilds this tab at home
    std::deque<TipsData> list;
    if (pet->getLevel() == 2) {
        list.push_back({L_STR(49), false, skinButton_, TipsArrow::kLeft});
    } else if (photo) {
        list.push_back({L_STR(50), false, albumButton_, TipsArrow::kLeft});
    }
    list.push_back(hungerTips());
    showTips(std::move(list), true);
}

void FirstTabContent::createUCGWizard() {
    // The first hint shows at once and the second on a touch. The next touch brings the empty
    // third, and with it the finishing step.
    std::deque<TipsData> list = {{L_STR(51)}, {L_STR(52)}, {""}};
    showTips(std::move(list), false, [this] {
        PetData::load()->confirmBack(); // rebuilds the tab at home, the tab bar showing from now on
        unschedule("idleTips");
        HomeNavigation* home = nullptr;
        // Climbs the parents to the HomeNavigation; without one, or with fewer than five tabs for
        // the five texts, the tour is skipped.
        for (eng::Node* node = getParent(); node && !home; node = node->getParent())
            home = dynamic_cast<HomeNavigation*>(node);
        if (!home || home->getTabItems().size() < 5)
            return;
        const std::vector<eng::Widget*>& items = home->getTabItems();
        FirstUseTips* tour =
            FirstUseTips::showTips(std::vector<eng::Node*>(items.begin(), items.end()), {53, 54, 55, 56, 57});
        if (!tour)
            return;
        eng::Node* hot = items[1];
        tour->setCompletionCallback([this, hot] {
            showTips({{L_STR(58), false, hot, TipsArrow::kAbove}}, true);
        });
    });
}

// Replaces any list still waiting. The first hint is taken off at once, so tips_ holds only those
// to come. A list of one leaves it empty: the next touch then closes the hint or, if it is not
// cancelable, runs onFinished.
void FirstTabContent::showTips(std::deque<TipsData> list, bool cancelable, std::function<void()> onFinished) {
    tipsFinished_ = std::move(onFinished);
    tipsCancelable_ = cancelable;
    tips_ = std::move(list);
    if (tips_.empty())
        return;
    const TipsData first = tips_.front();
    tips_.pop_front();
    showOneTips(first);
}

void FirstTabContent::showNextTips() {
    if (tips_.empty()) {
        hideTips();
        return;
    }
    const TipsData next = tips_.front();
    tips_.pop_front();
    showOneTips(next);
    // The finishing step runs as soon as the last hint is shown, without waiting for another
    // touch.
    if (tips_.empty() && tipsFinished_) {
        auto finished = tipsFinished_;
        finished();
    }
}

void FirstTabContent::hideTips() {
    // Clears only the screen: tips_ and tipsFinished_ keep their values, so a hidden list can
    // still go on.
    if (arrow_) {
        arrow_->removeFromParent();
        arrow_ = nullptr;
    }
    if (pet_)
        pet_->hideTips();
}

void FirstTabContent::showOneTips(const TipsData& tips) {
    hideTips();
    // Without a dog the hint is dropped, although it has already left the queue.
    if (!pet_)
        return;
    if (tips.richText)
        pet_->showRichText(tips.text, 0.f);
    else
        pet_->showTips(tips.text.empty() ? std::string(" ") : tips.text, 0.f);
    if (tips.target) {
        arrow_ = TipsArrow::create();
        if (arrow_) {
            addChild(arrow_, kArrowZ);
            arrow_->showAt(tips.target, tips.dir);
        }
    }
}

FirstTabContent::TipsData FirstTabContent::hungerTips() {
    // Call it once the menu exists, as feedButton_ is copied into the hint. Type 2 picks text 27,
    // other types 26.
    const int type = PetData::load()->getDefaultFeedType();
    return {L_STR(type == 2 ? 27 : 26), false, feedButton_, TipsArrow::kLeft};
}

void FirstTabContent::showRandomTips() {
    // Nothing is random here: an unfinished daily level comes first, then a dog that wants food or
    // water, then the play button. A single hint is queued, so the next touch closes it.
    LevelData* today = LevelManager::getInstance().getToday();
    std::deque<TipsData> list;
    if (today && !today->isFinished())
        list.push_back({L_STR(29), false, getChildByTag(kDailyEntryTag), TipsArrow::kAbove});
    else if (PetData::load()->getDefaultFeedType() != 0)
        list.push_back(hungerTips());
    else
        list.push_back({L_STR(28), false, playButton_, TipsArrow::kAbove});
    showTips(std::move(list), true);
}

} // namespace game
