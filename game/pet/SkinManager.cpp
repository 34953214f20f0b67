/*
 * Builds the catalogue of outfit and house items and answers questions about them from the bits of
 * their ids. The static lookups cut the type and number out of an id, index the name and position
 * tables with the type and compose picture names from the result. The lock queries compare the
 * catalogue, held by the single instance, with the unlocked skins in PetData, and the two gift
 * methods write their unlock back there. The constructor fills the catalogue, and it stays as it
 * is afterwards.
 */
#include "game/pet/SkinManager.h"

#include "game/base/StringTable.h"
#include "game/model/Random.h"
#include "game/pet/PetData.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

// Indexed by the type byte of an outfit id, so the order must follow kDecorType and the length
// must match the bound 3 in getTypeName.
const char* const kOutfitTypeNames[] = {"hat", "glass", "beard"};
const char* const kHouseTypeNames[] = {"sky",  "ground", "distant", "house", "rug",
                                       "pool", "floor",  "center",  "left",  "right"};

// One position for each house type, in kHouseType order. 0x20301 has type 3 and so gets {165,
// 981}.
const eng::Vec2 kHousePositions[] = {{500, 345}, {500, 148}, {125, 318},  {165, 981}, {180, 902},
                                     {878, 878}, {121, 171}, {490, 1026}, {267, 789}, {722, 741}};

// Both ends are included: range(0x20001, 0x20002) gives two ids.
std::vector<uint32_t> range(uint32_t first, uint32_t last) {
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

void append(std::vector<uint32_t>& to, const std::vector<uint32_t>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Item pictures are named by pattern; resource_names.json lists every name the catalogue makes.
const char* const kPng = ".png";

// The pattern must take the string first and the number second. snprintf cuts a longer result to
// 95 characters rather than overrun the buffer.
std::string format(const char* pattern, const std::string& type, int number) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, type.c_str(), number);
    return buffer;
}

} // namespace

SkinManager& SkinManager::getInstance() {
    static SkinManager manager;
    return manager;
}

SkinManager::SkinManager() {
    defaultItems_ = {0x20101, 0x20001, 0x20301, 0x20501, 0x10206};

    // The default beard 0x10206 leads its group, so the two ranges after it leave that id out to
    // keep it from appearing twice.
    std::vector<uint32_t> beards = {0x10206};
    append(beards, range(0x10201, 0x10205));
    append(beards, range(0x10207, 0x1020A));
    groups_ = {
        {kDecorHat, range(0x10001, 0x10005)},
        {kDecorGlass, range(0x10101, 0x10105)},
        {kDecorBeard, beards},
    };

    // The order of these calls is the order in which getLockedItems reports house items, not the
    // order of type numbers. An id listed twice would be twice as likely in unlockRandomItem.
    append(houseItems_, range(0x20101, 0x20104)); // ground
    append(houseItems_, range(0x20001, 0x20002)); // sky
    append(houseItems_, range(0x20401, 0x20404)); // rug
    append(houseItems_, range(0x20301, 0x20303)); // house
    houseItems_.push_back(0x20501);               // pool
    append(houseItems_, range(0x20601, 0x20605)); // floor
    houseItems_.push_back(0x20701);               // center
    append(houseItems_, range(0x20801, 0x20805)); // left
    append(houseItems_, range(0x20901, 0x20905)); // right
}

std::string SkinManager::getTypeName(uint32_t id) {
    const int type = getType(id);
    // The category is tested before the table is read because both categories count their types
    // from 0: type 1 is "glass" in 0x10101 but "ground" in 0x20101.
    if (isOutfit(id) && type < 3)
        return kOutfitTypeNames[type];
    if (isHouseItem(id) && type < 10)
        return kHouseTypeNames[type];
    return {};
}

std::string SkinManager::getStoreImage(uint32_t id) {
    const std::string type = getTypeName(id);
    // Works for both categories: 0x20403 has type 4 and number 3 and gives store/rug_3.png.
    return type.empty() ? std::string() : format("store/%s_%d", type, getNumber(id)) + kPng;
}

std::string SkinManager::getBgImage(uint32_t id) {
    const std::string type = getTypeName(id);
    return isHouseItem(id) && !type.empty() ? format("bg/%s_%d", type, getNumber(id)) + kPng : std::string();
}

std::string SkinManager::getIdleImage(uint32_t id) {
    const std::string type = getTypeName(id);
    return isOutfit(id) && !type.empty() ? format("%s/idle_%d", type, getNumber(id)) + kPng : std::string();
}

std::string SkinManager::getLayImage(uint32_t id) {
    const std::string type = getTypeName(id);
    return isOutfit(id) && !type.empty() ? format("%s/lay_%d", type, getNumber(id)) + kPng : std::string();
}

std::string SkinManager::getPushImage(uint32_t id) {
    const std::string type = getTypeName(id);
    return isOutfit(id) && !type.empty() ? format("%s/push_%d", type, getNumber(id)) + kPng : std::string();
}

std::string SkinManager::getDecorTypeDisplayName(kDecorType type) {
    switch (type) {
    case kDecorHat:
        return L_STR(225);
    case kDecorGlass:
        return L_STR(226);
    case kDecorBeard:
        return L_STR(227);
    }
    return {};
}

int SkinManager::getSkinZOrder(uint32_t id) {
    if (isOutfit(id)) {
        switch (getType(id)) {
        case kDecorHat:
            return 10;
        case kDecorGlass:
            return 9;
        case kDecorBeard:
            return 8;
        default:
            return 0;
        }
    }
    return getType(id);
}

eng::Vec2 SkinManager::getSkinPosition(uint32_t id) {
    const int type = getType(id);
    if (isHouseItem(id) && type < 10)
        return kHousePositions[type];
    return {0, 0};
}

bool SkinManager::isDefaultItem(uint32_t id) const {
    return std::find(defaultItems_.begin(), defaultItems_.end(), id) != defaultItems_.end();
}

bool SkinManager::isLocked(uint32_t id) const {
    // Default items are settled first, so they count as owned even if PetData does not list them.
    if (isDefaultItem(id))
        return false;
    const auto& owned = PetData::load()->getUnlockSkins();
    return std::find(owned.begin(), owned.end(), id) == owned.end();
}

bool SkinManager::isValid(uint32_t id) const {
    // The category bits alone do not prove that a house item exists: 0x20105 reads as a ground
    // item, but the list ends at 0x20104, so it is rejected.
    if (isHouseItem(id))
        return std::find(houseItems_.begin(), houseItems_.end(), id) != houseItems_.end();
    return true;
}

uint32_t SkinManager::unlockFixItem() {
    PetData* pet = PetData::load();
    // No catalogue id is 0, so callers can read 0 as "nothing given".
    if (pet->getLevel() != 1)
        return 0;
    pet->unlockSkinItem(kFixGiftItem);
    return kFixGiftItem;
}

std::vector<uint32_t> SkinManager::getLockedItems() const {
    std::vector<uint32_t> locked;
    for (const DecorGroup& group : groups_)
        for (uint32_t id : group.items)
            if (isLocked(id))
                locked.push_back(id);
    for (uint32_t id : houseItems_)
        if (isLocked(id))
            locked.push_back(id);
    return locked;
}

uint32_t SkinManager::unlockRandomItem() {
    const std::vector<uint32_t> locked = getLockedItems();
    // Must come before the draw, which needs at least one item to choose from.
    if (locked.empty())
        return 0;
    const uint32_t id = locked[randomBelow(PetData::load()->getRandom(), uint32_t(locked.size()))];
    PetData::load()->unlockSkinItem(id);
    return id;
}

} // namespace game
