/*
 * Checks the catalogue of outfits and house items, which of them are locked, and what the dog
 * brings back at each level. The catalogue supplies images, positions and drawing order from the
 * item id, while ownership lives in the pet data, so unlocking through either side shows in
 * isLocked(). The gift test raises the dog step by step and then empties the stock of locked items
 * to reach the photo fallback.
 */
#include "game/pet/SkinManager.h"

#include "engine/platform/AsyncTaskPool.h"
#include "game/pet/PetData.h"

#include "tests/support/GameStorageFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace game;

namespace {

struct SkinManagerTest : testsupport::GameStorageFixture {
    SkinManager& skins = SkinManager::getInstance();
};

TEST_F(SkinManagerTest, Catalogue) {
    EXPECT_EQ(skins.getHouseItems().size(), 30u);
    ASSERT_EQ(skins.getDecorGroups().size(), 3u);
    EXPECT_EQ(skins.getDecorGroups()[2].items.size(), 10u);
    EXPECT_EQ(skins.getDecorGroups()[2].items.front(), 0x10206u);
    // An id is built from hex fields: the leading 1 marks an outfit and 2 a house item, the next
    // two digits the group, and the last two the number within it. That number appears in decimal
    // in file names, so 0x1020A becomes beard_10.
    struct Case {
        uint32_t id;
        const char* store;
        const char* bg;
        const char* idle;
        int z;
        float x, y;
    } cases[] = {
        {0x10003, "store/hat_3.png", "", "hat/idle_3.png", 10, 0, 0},
        {0x10105, "store/glass_5.png", "", "glass/idle_5.png", 9, 0, 0},
        {0x1020A, "store/beard_10.png", "", "beard/idle_10.png", 8, 0, 0},
        {0x20301, "store/house_1.png", "bg/house_1.png", "", 3, 165, 981},
        {0x20905, "store/right_5.png", "bg/right_5.png", "", 9, 722, 741},
        {0x20001, "store/sky_1.png", "bg/sky_1.png", "", 0, 500, 345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        EXPECT_EQ(SkinManager::getStoreImage(c.id), c.store);
        EXPECT_EQ(SkinManager::getBgImage(c.id), c.bg);
        EXPECT_EQ(SkinManager::getIdleImage(c.id), c.idle);
        EXPECT_EQ(SkinManager::getSkinZOrder(c.id), c.z);
        EXPECT_EQ(SkinManager::getSkinPosition(c.id), eng::Vec2(c.x, c.y));
    }
    // Sky and ground, groups 00 and 01 of the house items, are fixed. They can be swapped for
    // another of their group but not taken away.
    EXPECT_TRUE(SkinManager::isFixedHouseItem(0x20002));
    EXPECT_TRUE(SkinManager::isFixedHouseItem(0x20104));
    EXPECT_FALSE(SkinManager::isFixedHouseItem(0x20201));
    EXPECT_FALSE(SkinManager::isFixedHouseItem(0x10001));
    EXPECT_TRUE(skins.isValid(0x10999));  // outfits always pass
    EXPECT_FALSE(skins.isValid(0x20201)); // no distant item is sold
}

TEST_F(SkinManagerTest, LocksFollowTheDefaultsAndTheGifts) {
    for (uint32_t id : skins.getDefaultItems())
        EXPECT_FALSE(skins.isLocked(id)) << id;
    EXPECT_TRUE(skins.isLocked(0x10001));
    EXPECT_TRUE(skins.isLocked(0x20002));
    PetData::load()->unlockSkinItem(0x20002);
    EXPECT_FALSE(skins.isLocked(0x20002));
    // 20 outfits + 30 house items, 5 of them defaults, one won.
    EXPECT_EQ(skins.getLockedItems().size(), 20u + 30u - 5u - 1u);
}

// The gift of each return, by the level the dog completed.
TEST_F(SkinManagerTest, GiftRules) {
    PetData* pet = PetData::load();
    // Level 1: always the fixed first outfit.
    PetGift first = pet->getNewGift();
    EXPECT_FALSE(first.isPhoto);
    EXPECT_EQ(first.value, SkinManager::kFixGiftItem);
    EXPECT_FALSE(skins.isLocked(SkinManager::kFixGiftItem));
    EXPECT_EQ(skins.unlockFixItem(), SkinManager::kFixGiftItem); // still level 1

    // Levels 2-4 and 6: an item not yet owned, each one new.
    std::set<uint32_t> won = {first.value};
    // Raises the dog without bricks or trips, since each confirmed gift is worth one level. It can
    // only go up and does nothing when the level is already reached.
    auto levelTo = [pet](int lv) {
        while (pet->getLevel() < lv) {
            pet->setState(PetData::kGift);
            pet->confirmBack();
        }
    };
    for (int lv : {2, 3, 4, 6}) {
        levelTo(lv);
        EXPECT_EQ(skins.unlockFixItem(), 0u);
        PetGift gift = pet->getNewGift();
        EXPECT_FALSE(gift.isPhoto) << lv;
        // insert() reports false for an id already in the set, so a repeated gift fails here.
        EXPECT_TRUE(won.insert(gift.value).second) << "a new item at level " << lv;
        EXPECT_FALSE(skins.isLocked(gift.value));
        // Level 5 is checked between 4 and 6 because the dog cannot go back a level later on.
        if (lv == 4) {
            levelTo(5);
            // Level 5: always a photo.
            PetGift photo = pet->getNewGift();
            EXPECT_TRUE(photo.isPhoto);
            EXPECT_EQ(pet->getPhotos(), std::vector<int>{int(photo.value)});
        }
    }

    // Everything owned: no item is left, the gift is a photo.
    while (uint32_t id = skins.unlockRandomItem())
        EXPECT_FALSE(skins.isLocked(id));
    // The loop stopped at the first 0, and asking again still gives 0.
    EXPECT_EQ(skins.unlockRandomItem(), 0u);
    EXPECT_TRUE(skins.getLockedItems().empty());
    const size_t photos = pet->getPhotos().size();
    // The dog is at level 6, which gave an item before. With none left the gift turns into a
    // photo, which getNewGift() saves itself.
    PetGift photo = pet->getNewGift();
    EXPECT_TRUE(photo.isPhoto);
    EXPECT_EQ(pet->getPhotos().size(), photos + 1);
}

} // namespace
