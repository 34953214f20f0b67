#include "game/pet/PetData.h"

#include "game/base/BuildConfig.h"
#include "game/base/JsonOpt.h"
#include "game/storage/EncryptedFile.h"

#include <memory>

namespace game {

namespace {

std::unique_ptr<PetData>& instance() {
    static std::unique_ptr<PetData> pet;
    return pet;
}

} // namespace

PetData* PetData::load() {
    auto& pet = instance();
    if (!pet) {
        pet.reset(new PetData());
        pet->read();
    }
    return pet.get();
}

void PetData::unload() {
    instance().reset();
}

void PetData::read() {
    // A missing file, or one that does not decrypt or parse, keeps the defaults.
    auto object = EncryptedFile::readObject(kFileName, nimbo::BuildConfig::shared().petKey);
    if (object)
        opt(*object, "name", name_);
}

std::string PetData::getName() const {
    return name_.empty() ? "PUG" : name_;
}

} // namespace game
