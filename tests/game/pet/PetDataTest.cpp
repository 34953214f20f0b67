/*
 * Checks the dog's whole life cycle: collecting bricks, leaving, the timed trip, the gift and the
 * return home one level higher, together with meals, photos, worn items and listeners. Most tests
 * write a record to the encrypted pet file, load the dog from it, trigger an event and compare the
 * state, and some also compare the record saved afterwards. Saves run on a background worker, so
 * the fixture waits for that worker before it reads or replaces the file. Time comes from an
 * adjustable clock, which lets trips and hunger pass without real waiting.
 */
#include "game/pet/PetData.h"

#include "engine/base/Clock.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "game/base/BuildConfig.h"
#include "game/economy/CoinManager.h"
#include "game/pet/SkinManager.h"
#include "game/storage/EncryptedFile.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

using namespace game;

namespace {

// Logs item changes as signed decimal ids in one list, so a test can check the order of removals
// and additions as well as their number.
struct StateCounter : PetListener {
    int stateChanges = 0;
    std::vector<std::string> items;
    void onPetStateChanged() override { ++stateChanges; }
    void onSkinItemAdded(uint32_t id) override { items.push_back("+" + std::to_string(id)); }
    void onSkinItemRemoved(uint32_t id) override { items.push_back("-" + std::to_string(id)); }
};

struct ExpCounter : PetExpListener {
    int changes = 0;
    void onPetExpChanged() override { ++changes; }
};

// Gives each test ways to plant a record, read back the saved one and restart the dog from its
// file.
struct PetDataTest : testsupport::GameStorageFixture {
    testsupport::RecordingHost host;

    int64_t now() const { return eng::Clock::nowSeconds(); }

    // Writes `record` as the pet file and loads the dog from it.
    PetData* loadFrom(const nlohmann::json& record) {
        eng::AsyncTaskPool::getInstance().waitUntilIdle(); // the last dog's saves land first
        EXPECT_TRUE(
            EncryptedFile::writeObject(PetData::kFileName, nimbo::BuildConfig::shared().petKey, record));
        // The loaded dog has to be dropped first, so that load() builds a new one from the file
        // just written.
        PetData::unload();
        return PetData::load();
    }
    // The record as the background worker last wrote it.
    std::optional<nlohmann::json> stored() {
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        return EncryptedFile::readObject(PetData::kFileName, nimbo::BuildConfig::shared().petKey);
    }
    PetData* reload() {
        // A save still in progress must reach the file before the dog is loaded again, or the test
        // would compare against an older record.
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        PetData::unload();
        return PetData::load();
    }
};

TEST_F(PetDataTest, ANewDogWithoutAFile) {
    PetData* pet = PetData::load();
    EXPECT_EQ(pet->getName(), "PUG");
    EXPECT_FALSE(pet->hasName());
    EXPECT_EQ(pet->getLevel(), 1);
    EXPECT_EQ(pet->getUpgradeProgress(), 0);
    EXPECT_EQ(pet->getState(), PetData::kHome);
    EXPECT_EQ(pet->getSkins(), SkinManager::getInstance().getDefaultItems());
    EXPECT_FALSE(pet->isHungry());
    EXPECT_FALSE(pet->isThirsty());
    EXPECT_EQ(pet->getBackTime(), 0);
}

TEST_F(PetDataTest, LevelConstants) {
    // Levels 1 to 3 have their own thresholds, 4 to 13 need 40 bricks and 14 upwards 60. Zero and
    // negative levels give 40 as well.
    const std::vector<std::pair<int, int>> exp = {{-3, 40}, {0, 40},  {1, 15},  {2, 25}, {3, 30},
                                                  {4, 40},  {13, 40}, {14, 60}, {99, 60}};
    for (auto [lv, bricks] : exp)
        EXPECT_EQ(getLevelExp(lv), bricks) << lv;
    // Trips take no time below level 4 and two hours from there on.
    EXPECT_EQ(getLeaveDuration(3), 0);
    EXPECT_EQ(getLeaveDuration(4), 7200);
    EXPECT_EQ(getLeaveDuration(20), 7200);
}

// The state each stored record comes back in.
TEST_F(PetDataTest, StateDerivedAtLoad) {
    struct Case {
        const char* name;
        int lv, exp;
        int leaveAgo; // seconds before now; -1 = no trip
        // The state and the three flags are separate answers. With level 1 and 15 bricks the state
        // is already kBack because the trip would take no time, yet isLeaving() is true and
        // isBack() false, as no departure is stored.
        PetData::kState state;
        bool leaving, back, home;
    } cases[] = {
        {"collecting", 2, 10, -1, PetData::kHome, false, false, true},
        {"bricks complete below level 4", 1, 15, -1, PetData::kBack, true, false, false},
        {"bricks complete at level 4, not departed", 4, 40, -1, PetData::kAway, true, false, false},
        {"on a trip", 4, 0, 100, PetData::kAway, false, false, false},
        {"trip over", 4, 0, 7200, PetData::kBack, false, true, false},
        {"zero-second trip below level 4", 2, 0, 1, PetData::kBack, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored departure of 0 means that there is no trip. The "trip over" row leaves exactly
        // 7200 seconds ago, which shows that a trip counts as over once its full length has
        // passed, not one second later.
        PetData* pet =
            loadFrom({{"lv", c.lv}, {"exp", c.exp}, {"leave", c.leaveAgo < 0 ? 0 : now() - c.leaveAgo}});
        EXPECT_EQ(pet->getState(), c.state);
        EXPECT_EQ(pet->isLeaving(), c.leaving);
        EXPECT_EQ(pet->isBack(), c.back);
        EXPECT_EQ(pet->isHome(), c.home);
    }
}

// The cycle as a table: from a stored record, one event, then the state and its effects.
TEST_F(PetDataTest, CycleTable) {
    using Event = std::function<void(PetData*)>;
    const Event brick = [](PetData* pet) { pet->addExp(); };
    const Event leave = [](PetData* pet) { pet->leave(); };
    const Event confirm = [](PetData* pet) { pet->confirmBack(); };
    // One row of the table. The last two numbers count notifications sent by the event alone, not
    // by loading or by setting the start state.
    struct Case {
        const char* name;
        nlohmann::json record;
        std::optional<PetData::kState> startState; // set after load
        Event event;
        PetData::kState state;
        int lv, exp, backTime;
        int stateChanges, expChanges;
    };
    // Taken once, so that the departure times in the rows and the clock reset before each row
    // share the same origin.
    const int64_t t = now();
    // The brick that completes a level reports a state change instead of an exp change, and later
    // bricks are still counted but reported to neither listener: 30 becomes 31 in silence. Boosts
    // shorten the trip in seconds: 100 already passed plus 120 leaves 6980, and 100 plus the 1800
    // of boostBack() leaves 5300. A dog that loads as kAway and then departs keeps its state, so
    // that row expects no state change.
    const Case cases[] = {
        {"brick below the threshold", {{"lv", 1}, {"exp", 3}}, {}, brick, PetData::kHome, 1, 4, 0, 0, 1},
        {"brick reaching the threshold",
         {{"lv", 1}, {"exp", 14}},
         {},
         brick,
         PetData::kLeaving,
         1,
         15,
         0,
         1,
         0},
        {"brick past the threshold",
         {{"lv", 2}, {"exp", 30}},
         PetData::kLeaving,
         brick,
         PetData::kLeaving,
         2,
         31,
         0,
         0,
         0},
        {"leaving at level 4",
         {{"lv", 4}, {"exp", 40}},
         PetData::kLeaving,
         leave,
         PetData::kAway,
         4,
         0,
         7200,
         1,
         0},
        {"away at load departs at level 5",
         {{"lv", 5}, {"exp", 40}},
         {},
         leave,
         PetData::kAway,
         5,
         0,
         7200,
         0,
         0},
        {"leaving at level 3: a trip of no time",
         {{"lv", 3}, {"exp", 30}},
         PetData::kLeaving,
         leave,
         PetData::kBack,
         3,
         0,
         0,
         1,
         0},
        {"brick while away",
         {{"lv", 4}, {"leave", t - 100}},
         {},
         [](PetData* pet) { pet->boostTime(120); },
         PetData::kAway,
         4,
         0,
         7200 - 220,
         0,
         0},
        {"boost while away",
         {{"lv", 4}, {"leave", t - 100}},
         {},
         [](PetData* pet) { pet->boostBack(); },
         PetData::kAway,
         4,
         0,
         7200 - 1900,
         0,
         0},
        {"boost without a trip",
         {{"lv", 4}, {"exp", 3}},
         {},
         [](PetData* pet) { pet->boostBack(); },
         PetData::kHome,
         4,
         3,
         0,
         0,
         0},
        {"trip runs out",
         {{"lv", 4}, {"leave", t - 100}},
         {},
         [](PetData*) { eng::Clock::advance(7100); },
         PetData::kAway,
         4,
         0,
         0,
         0,
         0},
        {"return seen",
         {{"lv", 4}, {"leave", t - 7200}},
         {},
         [](PetData* pet) { pet->setState(PetData::kGift); },
         PetData::kGift,
         4,
         0,
         0,
         1,
         0},
        {"gift opened",
         {{"lv", 4}, {"leave", t - 7200}, {"feed", t}, {"drink", t}},
         PetData::kGift,
         confirm,
         PetData::kHome,
         5,
         0,
         0,
         1,
         0},
        {"confirm at home does nothing", {{"lv", 2}, {"exp", 5}}, {}, confirm, PetData::kHome, 2, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "trip runs out" row moves the clock forward by 7100 seconds, so each row starts
        // again from t. In that row 100 + 7100 brings the remaining time to 0, but the state stays
        // kAway: passing time alone does not change it.
        eng::Clock::setNow(double(t));
        PetData* pet = loadFrom(c.record);
        // Set before the listeners are added, so that this change is not counted as an effect of
        // the event.
        if (c.startState)
            pet->setState(*c.startState);
        StateCounter states;
        ExpCounter exps;
        pet->addListener(&states);
        pet->addExpListener(&exps);
        c.event(pet);
        EXPECT_EQ(pet->getState(), c.state);
        EXPECT_EQ(pet->getLevel(), c.lv);
        EXPECT_EQ(pet->getExp(), c.exp);
        EXPECT_EQ(pet->getBackTime(), c.backTime);
        EXPECT_EQ(states.stateChanges, c.stateChanges);
        EXPECT_EQ(exps.changes, c.expChanges);
        // The counters are locals registered by address, so they must be taken off before they go
        // out of scope. Doing it ahead of the assertion below also covers an early exit from the
        // test.
        pet->removeListener(&states);
        pet->removeExpListener(&exps);
        // What changed was saved.
        auto saved = stored();
        ASSERT_TRUE(saved);
        // The fallback values stand for members missing from the record, which happens when the
        // event saved nothing and the file is still the one loadFrom() wrote.
        EXPECT_EQ(saved->value("lv", 1), pet->getLevel());
        EXPECT_EQ(saved->value("exp", 0), pet->getExp());
        // A boost shows up here as an earlier departure: with boostTime(120) a trip begun at t -
        // 100 is stored as begun at t - 220.
        EXPECT_EQ(saved->value("leave", int64_t(0)), pet->getLeaveTime());
    }
}

TEST_F(PetDataTest, TripTimesAndTheReturnNotification) {
    PetData* pet = loadFrom({{"lv", 4}, {"exp", 40}});
    pet->leave();
    EXPECT_EQ(pet->getBackTime(), 7200);
    EXPECT_EQ(pet->getBackProgress(), 0);
    pet->boostBack();
    // boostBack() takes 1800 seconds off, and 1800 of 7200 is the 25 percent expected next.
    EXPECT_EQ(pet->getBackTime(), 5400);
    EXPECT_EQ(pet->getBackProgress(), 25);
    for (int i = 0; i < 5; ++i)
        pet->boostTime(120);
    // Five boosts of 120 seconds take off another 600. Then 2400 of 7200 seconds are done, which
    // is 33.3 percent and is reported as 34.
    EXPECT_EQ(pet->getBackTime(), 4800);
    EXPECT_EQ(pet->getBackProgress(), 34);

    // Cancelled and scheduled again by leave and boostBack; the bricks' boosts leave it alone.
    const auto scheduled = host.callsNamed("scheduleNotification");
    // The second argument is the delay in seconds as text, so the rescheduled call carries the
    // 5400 left after boostBack().
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].args[0], "1");
    EXPECT_EQ(scheduled[0].args[1], "7200");
    EXPECT_EQ(scheduled[0].args[2], "🐶Hey, I'm back!😍");
    EXPECT_EQ(scheduled[0].args[3], "Check out what I found from trip!");
    EXPECT_EQ(scheduled[1].args[1], "5400");
    EXPECT_EQ(host.callsNamed("cancelNotification").size(), 2u);

    // A clock set before the departure leaves the whole trip to go.
    eng::Clock::setNow(eng::Clock::now() - 10000);
    // The departure now lies 7600 seconds ahead of the clock. Without a limit the result would be
    // 14800, more than the trip's own length.
    EXPECT_EQ(pet->getBackTime(), 7200);
}

TEST_F(PetDataTest, StoredTimesOfTheFutureCountAsNow) {
    const int64_t t = now();
    // All three times lie ahead of the clock by different amounts, and each is pulled back to the
    // moment of loading on its own.
    PetData* pet = loadFrom({{"lv", 4}, {"leave", t + 5000}, {"feed", t + 99999}, {"drink", t + 1}});
    EXPECT_EQ(pet->getLeaveTime(), t);
    EXPECT_EQ(pet->getBackTime(), 7200); // the trip is neither over nor longer than its length
    EXPECT_EQ(pet->getFeedTime(), t);
    EXPECT_EQ(pet->getDrinkTime(), t);
}

TEST_F(PetDataTest, HungerAfterEightHours) {
    PetData* pet = loadFrom({{"lv", 4}, {"leave", now() - 7200}});
    // The gift state is set by hand because confirmBack() completes the cycle from there; at home
    // it does nothing.
    pet->setState(PetData::kGift);
    pet->confirmBack();
    // Meals are reset with each return: at once hungry and thirsty.
    EXPECT_EQ(pet->getLevel(), 5);
    EXPECT_TRUE(pet->isHungry());
    EXPECT_TRUE(pet->isThirsty());
    // Type 1 stands for food and 2 for water. With neither meal taken, food comes first.
    EXPECT_EQ(pet->getDefaultFeedType(), 1);

    pet->feed();
    EXPECT_FALSE(pet->isHungry());
    EXPECT_FALSE(pet->wantFood());
    EXPECT_EQ(pet->getDefaultFeedType(), 2);
    // Wanting food is a weaker condition than hunger: it returns within minutes of a meal, while
    // isHungry() stays false for hours.
    eng::Clock::advance(301);
    EXPECT_TRUE(pet->wantFood());
    pet->drink();
    // Together with the 301 seconds above this makes exactly 28800 since the meal. The limit
    // itself does not count as hungry, so one more second is needed.
    eng::Clock::advance(28800 - 301);
    EXPECT_FALSE(pet->isHungry()); // exactly 28800 seconds
    eng::Clock::advance(1);
    EXPECT_TRUE(pet->isHungry());
    // The drink came 301 seconds after the meal, so only 28500 seconds have passed since then.
    EXPECT_FALSE(pet->isThirsty());
    // Brings the drink to 28801 seconds ago and the meal to 29102, which makes the meal the older
    // one.
    eng::Clock::advance(301);
    // Both wanted: the older of the two comes first.
    EXPECT_EQ(pet->getDefaultFeedType(), 1);

    // Level 1 never hungers; a dog away neither.
    EXPECT_FALSE(loadFrom({{"lv", 1}})->isHungry());
    EXPECT_FALSE(loadFrom({{"lv", 4}, {"leave", now()}})->isHungry());
}

TEST_F(PetDataTest, AskingToFeedAtMostEveryFiveMinutes) {
    PetData* pet = loadFrom({{"lv", 3}});
    EXPECT_TRUE(pet->shouldAskFeed()); // 100 coins of a new player buy a meal
    // A call that answers true also starts the waiting time, so asking again at once gives false.
    // Callers should ask only when they are ready to show the request.
    EXPECT_FALSE(pet->shouldAskFeed());
    eng::Clock::advance(299);
    EXPECT_FALSE(pet->shouldAskFeed());
    // At exactly 300 seconds the question is allowed again, unlike hunger, which has to exceed its
    // limit.
    eng::Clock::advance(1);
    EXPECT_TRUE(pet->shouldAskFeed());
    pet->feed();
    eng::Clock::advance(600);
    EXPECT_FALSE(pet->shouldAskFeed()); // thirsty only

    // Nothing to feed it with: no coins, no food or water, no video.
    eng::Clock::advance(28800);
    CoinManager& coins = CoinManager::shared();
    ASSERT_TRUE(coins.useCoins(coins.getCoins()));
    // The condition itself uses up the stock, so the body stays empty. Water is tried only when no
    // food is left, and the loop ends once both calls refuse.
    while (coins.useFood() || coins.useWater()) {
    }
    EXPECT_FALSE(pet->shouldAskFeed());
    CoinManager::shared().addWater(1);
    // One portion of water is enough, even for a hungry dog. The clock has not moved since the
    // refusal above, so a refusal for lack of supplies does not start the waiting time.
    EXPECT_TRUE(pet->shouldAskFeed());
}

TEST_F(PetDataTest, StoredFormRoundTrips) {
    PetData* pet = PetData::load();
    pet->setName("Biscuit");
    // Level 1 is complete at 15 bricks, and the five beyond that are kept as well, hence the 20 in
    // the saved record.
    for (int i = 0; i < 20; ++i)
        pet->addExp();
    pet->savePhoto(3);
    pet->savePhoto(0);
    pet->unlockSkinItem(0x10003);
    pet->changeSkinItem(0x10003);
    pet->feed();

    auto saved = stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["photos"], "3,0");
    // Ids are stored in decimal, in the order they were put on: the five defaults come first and
    // 65539, which is 0x10003, joins at the end.
    EXPECT_EQ((*saved)["skins"], "131329,131073,131841,132353,66054,65539");
    EXPECT_EQ((*saved)["unlockSkins"], "65539");
    EXPECT_EQ((*saved)["exp"], 20);
    // Compact, members in ascending key order.
    EXPECT_EQ(saved->dump().find(' '), std::string::npos);
    EXPECT_EQ(saved->begin().key(), "drink");

    PetData* again = reload();
    // Comparing the whole record catches a member that is written but not read back, which checks
    // on single getters could miss.
    EXPECT_EQ(again->toJson(), *saved);
    EXPECT_EQ(again->getName(), "Biscuit");
    EXPECT_EQ(again->getState(), PetData::kBack); // bricks of level 1 complete
}

TEST_F(PetDataTest, DamagedFilesStartAFreshDog) {
    auto& files = eng::FileUtils::getInstance();
    const std::string path = pathOf(PetData::kFileName);
    PetData* pet = PetData::load();
    pet->setName("Rex");
    pet->addExp();
    eng::AsyncTaskPool::getInstance().waitUntilIdle();
    // Taken after the worker is idle, so these are the complete encrypted bytes of a valid file
    // from which the damaged variants are cut.
    const auto good = *files.readBytes(path);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"foreign bytes", std::vector<uint8_t>(64, 0x5A)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written as raw bytes, past the encryption, so that load() meets the damage itself.
        ASSERT_TRUE(files.writeBytes(path, c.bytes));
        PetData::unload();
        PetData* fresh = PetData::load();
        // The valid file held the name Rex and one brick, so the defaults below show that nothing
        // of a damaged record is taken over.
        EXPECT_FALSE(fresh->hasName());
        EXPECT_EQ(fresh->getLevel(), 1);
        EXPECT_EQ(fresh->getExp(), 0);
        EXPECT_EQ(fresh->getSkins(), SkinManager::getInstance().getDefaultItems());
    }
    // Another key: the file does not decrypt.
    ASSERT_TRUE(EncryptedFile::writeObject(PetData::kFileName, "Ny5kRd2UfJ8sWq4E", {{"name", "Rex"}}));
    EXPECT_FALSE(reload()->hasName());
}

TEST_F(PetDataTest, BadMembersKeepTheirDefaults) {
    // Each bad member is handled on its own: a number as name and a text as exp are ignored, and
    // level -2 becomes 1, while the lists keep their usable entries.
    PetData* pet = loadFrom({{"name", 12},
                             {"lv", -2},
                             {"exp", "many"},
                             {"photos", "4,,7"},
                             {"skins", "131329,131840,66049,139520"},
                             {"unlockSkins", "131840,132097"}});
    EXPECT_FALSE(pet->hasName());
    EXPECT_EQ(pet->getLevel(), 1);
    EXPECT_EQ(pet->getExp(), 0);
    // The gap between the two commas reads as 0 and keeps its place in the list instead of being
    // skipped.
    EXPECT_EQ(pet->getPhotos(), (std::vector<int>{4, 0, 7}));
    // 0x20300 and 0x22100 are no house items: dropped, the rest kept in order.
    EXPECT_EQ(pet->getSkins(), (std::vector<uint32_t>{0x20101, 0x10201}));
    EXPECT_EQ(pet->getUnlockSkins(), (std::vector<uint32_t>{0x20401}));
    EXPECT_TRUE(loadFrom({{"photos", ""}})->getPhotos().empty());
}

TEST_F(PetDataTest, ChangingSkinItems) {
    PetData* pet = PetData::load();
    StateCounter seen;
    pet->addListener(&seen);
    pet->changeSkinItem(0x20001); // the worn sky
    pet->changeSkinItem(0x20101); // the worn ground
    EXPECT_TRUE(seen.items.empty());
    pet->changeSkinItem(0x20002); // another sky swaps
    pet->changeSkinItem(0x10002); // a hat goes on
    pet->changeSkinItem(0x10002); // and comes off
    pet->changeSkinItem(0x20301); // the house can be taken away
    // The old sky is reported as removed before the new one is added, and choosing a worn hat or
    // house again takes it off. In hex the ids are 0x20001, 0x20002, 0x10002 twice and 0x20301.
    EXPECT_EQ(seen.items, (std::vector<std::string>{"-131073", "+131074", "+65538", "-65538", "-131841"}));
    EXPECT_TRUE(pet->isSkinItemOn(0x20002));
    EXPECT_FALSE(pet->isSkinItemOn(0x20001));
    EXPECT_FALSE(pet->isSkinItemOn(0x10002));
    pet->removeListener(&seen);
    // The new sky stands at the end, not in the place of the old one, and the others keep their
    // order.
    EXPECT_EQ(reload()->getSkins(), (std::vector<uint32_t>{0x20101, 0x20501, 0x10206, 0x20002}));
}

TEST_F(PetDataTest, ListenersMayLeaveWhileTold) {
    PetData* pet = PetData::load();
    // Removes itself and, if set, another listener from inside the callback, so the list changes
    // while the dog is still going through it.
    struct Leaver : PetListener {
        PetData* pet;
        PetListener* other = nullptr;
        int told = 0;
        void onPetStateChanged() override {
            ++told;
            pet->removeListener(this);
            if (other)
                pet->removeListener(other);
        }
    };
    Leaver first, second;
    first.pet = second.pet = pet;
    first.other = &second;
    // Listeners are told in the order they were added, so first has to be added before second for
    // the removal to come ahead of second's turn.
    pet->addListener(&first);
    pet->addListener(&second);
    pet->setState(PetData::kGift);
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 0); // removed before its turn
    EXPECT_EQ(pet->getListenerCount(), 0u);
    pet->setState(PetData::kGift); // no change: nobody is told
}

TEST_F(PetDataTest, TabBarFollowsLevelAndState) {
    EXPECT_FALSE(loadFrom({{"lv", 2}})->shouldShowTabs());
    PetData* pet = loadFrom({{"lv", 3}});
    EXPECT_TRUE(pet->shouldShowTabs());
    pet->setState(PetData::kGift);
    EXPECT_FALSE(pet->shouldShowTabs());
    EXPECT_FALSE(loadFrom({{"lv", 3}, {"leave", now() - 10}})->shouldShowTabs()); // kBack
}

TEST_F(PetDataTest, Photos) {
    // Photo indices start at 0 but the image files are numbered from 1, so index 11 is the twelfth
    // picture.
    EXPECT_EQ(PetData::getPhotoRes(0), "photo/1.png");
    EXPECT_EQ(PetData::getPhotoRes(11), "photo/12.png");
    EXPECT_EQ(PetData::getPhotoName(1), "NewYork");
    EXPECT_EQ(PetData::getPhotoName(11), "Mirror of sky");
    PetData* pet = PetData::load();
    std::set<int> won;
    for (int i = 0; i < 12; ++i) {
        // getGiftPhoto() only picks a photo. It counts as owned after savePhoto(), and without
        // that call the next pick could repeat it.
        const int photo = pet->getGiftPhoto();
        EXPECT_FALSE(won.count(photo)) << "a missing photo first";
        won.insert(photo);
        pet->savePhoto(photo);
    }
    EXPECT_FALSE(pet->hasMorePhoto());
    const int repeat = pet->getGiftPhoto();
    EXPECT_TRUE(repeat >= 0 && repeat < 12);
    // Saving a photo that is already owned adds no second entry, so the count stays at 12.
    pet->savePhoto(repeat);
    EXPECT_EQ(pet->getPhotos().size(), 12u);
}

} // namespace
