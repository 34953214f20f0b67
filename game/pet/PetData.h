#pragma once

#include <string>

namespace game {

// The single record of the player's dog, saved encrypted in the file "pet" of the writable directory
// (key: the build configuration's `petKey`). So far it reads the dog's name; the rest of the record, its
// state machine and saving come with the pet screens.
class PetData {
public:
    static constexpr const char* kFileName = "pet";

    // The single instance, created and read from the file on the first call.
    static PetData* load();
    // Forgets the instance; the next load() reads the file again (tests that change the file use it).
    static void unload();

    // The name, or "PUG" when the dog has none yet.
    std::string getName() const;
    bool hasName() const { return !name_.empty(); }

private:
    PetData() = default;
    void read();

    std::string name_;
};

} // namespace game
