#pragma once

#include <cstdint>

namespace game {

// Told of the dog's worn items and of its state (PetData). Each operation does nothing by default.
class PetListener {
public:
    virtual ~PetListener() = default;
    virtual void onSkinItemAdded(uint32_t /*id*/) {}
    virtual void onSkinItemRemoved(uint32_t /*id*/) {}
    virtual void onPetStateChanged() {}
};

// Told when a brick is added below the level's threshold.
class PetExpListener {
public:
    virtual ~PetExpListener() = default;
    virtual void onPetExpChanged() = 0;
};

} // namespace game
