/*
 * Tracks which levels are finished, with their times, and which are unlocked. Unlocks are read
 * from a small binary file when the single instance is constructed, and the file is rewritten
 * whole whenever a new level is unlocked. Finish times are only held in memory here: setFinishTime
 * supplies them, and the load and save functions leave them alone.
 */
#include "game/storage/StateManager.h"

#include "game/model/LevelData.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <sstream>
#include <vector>

namespace game {
namespace {

const char* const kUnlockFile = "unlock.dat";

bool readWord(std::istream& in, uint32_t& out) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4))
        return false;
    // Each byte is widened before its shift so that the top one cannot run into a sign bit. The
    // bytes 2A 01 00 00 give 298.
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

void writeWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}

} // namespace

StateManager& StateManager::getInstance() {
    static StateManager* instance = new StateManager(); // never destroyed
    return *instance;
}

StateManager::StateManager() {
    loadLocalUserData();
}

bool StateManager::isFinished(const LevelData* level) const {
    return level && isFinished(level->id);
}

bool StateManager::isFinished(int32_t levelId) const {
    return finishTimes_.count(levelId) > 0;
}

// 0 means not finished. It cannot be confused with a stored time, because setFinishTime ignores
// zero and negative values.
float StateManager::getFinishTime(int32_t levelId) const {
    auto it = finishTimes_.find(levelId);
    return it == finishTimes_.end() ? 0.f : float(it->second);
}

// A later call replaces the earlier time even when the new one is slower, so a caller that wants
// the best time must compare first.
void StateManager::setFinishTime(int32_t levelId, int32_t seconds) {
    if (seconds > 0)
        finishTimes_[levelId] = seconds;
}

bool StateManager::isUnlocked(const LevelData* level) const {
    return level && unlocked_.count(level->id) > 0;
}

void StateManager::unlock(const LevelData* level) {
    // The insert reports whether the id was new, so unlocking a level again does not rewrite the
    // file.
    if (!level || !unlocked_.insert(level->id).second)
        return;
    saveLocalUserData();
}

void StateManager::loadLocalUserData() {
    unlocked_.clear();
    auto& files = eng::FileUtils::getInstance();
    auto bytes = files.readBytes(files.getWritablePath() + kUnlockFile);
    if (!bytes)
        return;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    uint32_t magic = 0;
    if (!readWord(in, magic))
        return;
    // Both formats are accepted, while saving writes the second one, so an older file changes
    // format at the next unlock. Any other first word leaves the set empty.
    if (magic == kUnlockMagicV2)
        readUserDataV2(in);
    else if (magic == kUnlockMagicV1)
        readUserDataV1(in);
}

// After the first word the two formats are read the same way: a count, then that many ids.
void StateManager::readUserDataV1(std::istream& in) {
    readUserDataV2(in);
}

void StateManager::readUserDataV2(std::istream& in) {
    uint32_t count = 0;
    if (!readWord(in, count))
        return;
    // The count only limits the loop and reserves no memory. A count of 3 followed by two ids
    // yields those two.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!readWord(in, id))
            return; // truncated: keep what was read
        unlocked_.insert(int32_t(id));
    }
}

// Each entry is one 4-byte word, so two unlocked levels make 16 bytes: marker, count and two ids.
// Negative ids survive the trip through unsigned and back.
bool StateManager::saveLocalUserData() const {
    std::vector<uint8_t> bytes;
    writeWord(bytes, kUnlockMagicV2);
    writeWord(bytes, uint32_t(unlocked_.size()));
    for (int32_t id : unlocked_)
        writeWord(bytes, uint32_t(id));
    auto& files = eng::FileUtils::getInstance();
    if (!files.writeBytes(files.getWritablePath() + kUnlockFile, bytes)) {
        eng::logWarning("save %s failed", kUnlockFile);
        return false;
    }
    return true;
}

} // namespace game
