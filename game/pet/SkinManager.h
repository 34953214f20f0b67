#pragma once

#include "engine/base/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The outfit groups of the shop, in shop order.
enum kDecorType : int { kDecorHat = 0, kDecorGlass = 1, kDecorBeard = 2 };

// One outfit group: its type and its items in shop order.
struct DecorGroup {
    kDecorType type;
    std::vector<uint32_t> items;
};

// The fixed catalogue of skin items: outfit pieces the dog wears and house items of its home, with the rules
// for which are locked and which are given as gifts. An id holds the category in bits 16-23 (1 outfit, 2
// house), the type in bits 8-15 and the item number in bits 0-7. Single instance; data only.
class SkinManager {
public:
    static constexpr uint32_t kCategoryOutfit = 1;
    static constexpr uint32_t kCategoryHouse = 2;
    // House types.
    enum kHouseType : int {
        kSky = 0,
        kGround = 1,
        kDistant = 2,
        kHouse = 3,
        kRug = 4,
        kPool = 5,
        kFloor = 6,
        kCenter = 7,
        kLeft = 8,
        kRight = 9,
    };
    // The item a dog of level 1 brings back from its first return.
    static constexpr uint32_t kFixGiftItem = 0x10001;

    static SkinManager& getInstance();

    static uint32_t getCategory(uint32_t id) { return (id >> 16) & 0xFF; }
    static int getType(uint32_t id) { return int((id >> 8) & 0xFF); }
    static int getNumber(uint32_t id) { return int(id & 0xFF); }
    static bool isOutfit(uint32_t id) { return getCategory(id) == kCategoryOutfit; }
    static bool isHouseItem(uint32_t id) { return getCategory(id) == kCategoryHouse; }
    // Same group: the ids differ only in the item number.
    static bool isSameGroup(uint32_t a, uint32_t b) { return (a >> 8) == (b >> 8); }
    // Sky and ground (house types 0 and 1) can be changed but never taken off.
    static bool isFixedHouseItem(uint32_t id) { return (id >> 9) == 0x100; }

    // "hat", "glass", "beard"; "sky", "ground", "distant", "house", "rug", "pool", "floor", "center",
    // "left", "right"; empty for anything else.
    static std::string getTypeName(uint32_t id);
    // The shop icon: store/TYPE_N.png.
    static std::string getStoreImage(uint32_t id);
    // bg/TYPE_N.png for house items, empty otherwise.
    static std::string getBgImage(uint32_t id);
    // TYPE/idle_N.png, TYPE/lay_N.png, TYPE/push_N.png for outfits, empty otherwise.
    static std::string getIdleImage(uint32_t id);
    static std::string getLayImage(uint32_t id);
    static std::string getPushImage(uint32_t id);
    // The shop's group title (string 225-227); empty for another type.
    static std::string getDecorTypeDisplayName(kDecorType type);
    // Outfits: hat 10, glass 9, beard 8; house items their type number.
    static int getSkinZOrder(uint32_t id);
    // House items by type in the 1000 x 1624 home background; (0, 0) for outfits.
    static eng::Vec2 getSkinPosition(uint32_t id);

    // Worn and placed by a new dog; never locked.
    std::vector<uint32_t> getDefaultItems() const { return defaultItems_; }
    const std::vector<DecorGroup>& getDecorGroups() const { return groups_; }
    const std::vector<uint32_t>& getHouseItems() const { return houseItems_; }

    bool isDefaultItem(uint32_t id) const;
    // False for a default item; otherwise true unless the dog won it.
    bool isLocked(uint32_t id) const;
    // House items must be in the house list; outfits always pass.
    bool isValid(uint32_t id) const;
    // At level 1: unlocks and returns kFixGiftItem; else 0.
    uint32_t unlockFixItem();
    // A locked item of the outfit groups (group order) or the house list, chosen uniformly, unlocked and
    // returned; 0 when everything is owned.
    uint32_t unlockRandomItem();
    // Every locked item, in that order.
    std::vector<uint32_t> getLockedItems() const;

private:
    SkinManager();

    std::vector<uint32_t> defaultItems_;
    std::vector<DecorGroup> groups_;
    std::vector<uint32_t> houseItems_;
};

} // namespace game
