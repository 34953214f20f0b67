/*
 * Keeps the big puzzles, loaded one by one on first demand, and the player's finished counts,
 * stored by id in a MessagePack file. The constructor reads the counts once, and each change
 * writes the whole file again. shared makes the instance when first needed; unload drops it, and
 * the next shared starts over from the files. The rules for the next slice and its lock depend on
 * their arguments alone.
 */
#include "game/library/BigLevelStore.h"

#include "game/base/StringTable.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <memory>

namespace game {
namespace {

std::unique_ptr<BigLevelStore>& instance() {
    static std::unique_ptr<BigLevelStore> store;
    return store;
}

// Every slice has pieces and every piece has cells: anything less cannot be played.
bool isPlayable(const BigLevel& level) {
    if (level.getSliceCount() == 0)
        return false;
    for (const BigSlice& slice : level.slices) {
        if (slice.slices.empty())
            return false;
        for (const SmallSlice& piece : slice.slices)
            if (piece.getPixelCount() == 0)
                return false;
    }
    return true;
}

std::string statePath() {
    return eng::FileUtils::getInstance().getWritablePath() + BigLevelStore::kStateFile;
}

} // namespace

BigLevelStore& BigLevelStore::shared() {
    auto& store = instance();
    if (!store)
        store.reset(new BigLevelStore());
    return *store;
}

void BigLevelStore::unload() {
    instance().reset();
}

BigLevelStore::BigLevelStore() {
    readState();
}

BigLevel* BigLevelStore::at(int position) {
    if (position < 0 || position >= kCount)
        return nullptr;
    const size_t i = size_t(position);
    if (tried_[i])
        return levels_[i].get();
    // Set before loading, so a missing or damaged file is tried and reported only once.
    tried_[i] = true;
    // The file number is also the id under which progress is kept, so changing this mapping moves
    // no progress between pictures.
    const int number = fileNumberOf(position);
    const std::string file = "big/" + std::to_string(number) + ".dat";
    const auto bytes = eng::FileUtils::getInstance().readBytes(file);
    if (!bytes) {
        eng::logWarning("big puzzle %s is missing", file.c_str());
        return nullptr;
    }
    eng::RefPtr<BigLevel> level = BigLevel::fromMsgPack(number, *bytes, StringTable::isChinese());
    if (!level || !isPlayable(*level)) {
        eng::logWarning("big puzzle %s is damaged; it is left out", file.c_str());
        return nullptr;
    }
    // This reference keeps the autoreleased level alive after the call.
    levels_[i] = level;
    return level.get();
}

void BigLevelStore::put(int position, BigLevel* level) {
    if (position < 0 || position >= kCount)
        return;
    levels_[size_t(position)] = level;
    // Makes at return this level instead of loading the file; a null level thus leaves the place
    // empty.
    tried_[size_t(position)] = true;
}

int BigLevelStore::getIndex(const BigLevel* level) const {
    if (!level)
        return -1;
    // Compares pointers and loads nothing, so another copy of the same puzzle gives -1.
    for (int i = 0; i < kCount; ++i)
        if (levels_[size_t(i)].get() == level)
            return i;
    return -1;
}

int BigLevelStore::getFinishedCount(int id) const {
    auto it = state_.find(std::to_string(id));
    if (it == state_.end() || !it->is_number_integer())
        return 0;
    const int64_t n = it->get<int64_t>();
    // Limited before the conversion to int: -3 becomes 0 and 5000 becomes 1000.
    return n < 0 ? 0 : n > 1000 ? 1000 : int(n);
}

void BigLevelStore::setFinishedCount(int id, int n) {
    state_[std::to_string(id)] = n;
    writeState();
}

int BigLevelStore::nextIndex(int finished, int count) {
    return finished < count ? finished : 0;
}

bool BigLevelStore::isNextLocked(int id, int finished, int count) {
    const int i = nextIndex(finished, count);
    // With 6 slices, indexes 2 and 4 are locked here and the last, 5, below; for id 7 only 5 is. A
    // completed picture goes back to index 0, which is open unless it is the only slice.
    if (id != 7 && i >= 1 && i % 2 == 0)
        return true;
    return i == count - 1;
}

void BigLevelStore::readState() {
    // Starting from an empty object lets the early returns below leave a state that takes string
    // keys.
    state_ = nlohmann::json::object();
    auto& files = eng::FileUtils::getInstance();
    const std::string path = statePath();
    if (!files.isFileExist(path))
        return;
    const auto bytes = files.readBytes(path);
    // A file that cannot be read becomes a null value and is reported as damaged. It stays on disk
    // until the next write replaces it.
    nlohmann::json state = bytes ? eng::readMsgpack(*bytes) : nlohmann::json();
    if (!state.is_object()) {
        eng::logWarning("big puzzle progress %s is damaged; every big puzzle starts over", kStateFile);
        return;
    }
    state_ = std::move(state);
}

void BigLevelStore::writeState() const {
    // A failed write is only logged: the new count stays in memory and goes out with the next
    // successful write.
    if (!eng::FileUtils::getInstance().writeBytes(statePath(), nlohmann::json::to_msgpack(state_)))
        eng::logWarning("cannot write %s", kStateFile);
}

} // namespace game
