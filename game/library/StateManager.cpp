/*
 * Tracks finished and unlocked levels in two in-memory collections, which answer the queries, and
 * copies changes to storage. A completion passes through setFinished, which updates the map, the
 * database, the level's source and, when asked, the server. In the other direction,
 * syncFinishTimes merges the server's rows into the map and database. Unlocked ids follow a
 * simpler path: the whole set is rewritten to its file after each unlock.
 */
#include "game/library/StateManager.h"

#include "game/base/JsonOpt.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/online/AccountManager.h"
#include "game/online/NetworkUtils.h"
#include "game/storage/DbHelper.h"
#include "game/storage/SecureSettings.h"

#include "engine/base/Clock.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace game {
namespace {

// Assembles the word from single bytes, so the result does not depend on the machine's byte order:
// 02 00 FE CA gives 0xCAFE0002. On a short read it returns false and leaves the output untouched.
bool readWord(std::istream& in, uint32_t& out) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4))
        return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// The inverse of readWord: lowest byte first.
void writeWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}

// Seconds cut toward zero to a 32-bit integer; times beyond its range give its ends, and NaN gives 0.
int32_t wholeSeconds(double seconds) {
    // Tested first because clamp would pass NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(seconds))
        return 0;
    // Clamped as double, which holds both 32-bit limits exactly; float would round the upper one
    // to 2147483648, beyond the range. A time of 59.9 becomes 59.
    return int32_t(std::clamp(seconds, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

std::vector<uint8_t> encodeUnlocked(const std::unordered_set<int32_t>& ids) {
    std::vector<uint8_t> bytes;
    // Two header words and one word per id: three ids take 20 bytes.
    bytes.reserve(8 + 4 * ids.size());
    writeWord(bytes, StateManager::kUnlockMagicV2);
    writeWord(bytes, uint32_t(ids.size()));
    for (int32_t id : ids)
        writeWord(bytes, uint32_t(id));
    return bytes;
}

} // namespace

std::unique_ptr<StateManager>& StateManager::instance() {
    static std::unique_ptr<StateManager> manager;
    return manager;
}

StateManager& StateManager::getInstance() {
    auto& manager = instance();
    if (!manager)
        manager.reset(new StateManager());
    return *manager;
}

void StateManager::unload() {
    instance().reset();
}

StateManager::StateManager() {
    loadFinishTime();
    loadLocalUserData();
    // A damaged database was replaced by an empty one: a signed-in player's times come back from the
    // server (the database already set the sync point back to 0).
    if (DbHelper::open().takeReplaced() && AccountManager::getInstance()->isSignIn()) {
        eng::log("finish times are fetched again from the server");
        syncFinishTimes();
    }
}

bool StateManager::isFinished(const LevelData* level) const {
    return level && isFinished(level->id);
}

bool StateManager::isFinished(int32_t levelId) const {
    return finishTimes_.count(levelId) > 0;
}

float StateManager::getFinishTime(int32_t levelId) const {
    auto it = finishTimes_.find(levelId);
    return it == finishTimes_.end() ? 0.f : float(it->second);
}

void StateManager::setFinishTime(int32_t levelId, int32_t seconds) {
    if (seconds > 0)
        finishTimes_[levelId] = seconds;
}

void StateManager::setFinished(LevelData* level, float seconds, bool upload) {
    // Written as a negated comparison because NaN fails every ordered comparison, so seconds < 1
    // would let it through.
    if (!level || level->id == 0 || !(seconds >= 1.f))
        return; // under a second (or not a time at all)
    // Cut before it is compared. With a best of 80, a run of 79.9 counts as 79 and wins, while
    // 80.7 counts as 80 and does not.
    int32_t time = wholeSeconds(seconds);
    auto it = finishTimes_.find(level->id);
    int32_t old = it == finishTimes_.end() ? 0 : it->second;
    // Zero can stand for "no record" because times stored through this method are at least 1.
    bool isFirst = old == 0;
    bool isBetter = isFirst || time < old;
    if (isBetter) {
        // The map and database are updated before the source is told, so a source that asks for
        // the finish time gets the new one.
        finishTimes_[level->id] = time;
        saveFinished(level, time);
    }
    if (level->source)
        level->source->setFinished(level, isFirst);
    // A help request is answered even when the time is no improvement; other levels post only a
    // better one.
    if (upload && (isBetter || !level->helpToken.empty()))
        postFinishTime(level, time);
}

void StateManager::postFinishTime(LevelData* level, int32_t seconds) {
    // The token becomes one segment of the path, so it is escaped to keep a slash or similar
    // character from changing the route.
    std::string path = level->helpToken.empty()
                           ? "levels/" + std::to_string(level->id) + "/finished"
                           : "levels/help/" + NetworkUtils::escapePathSegment(level->helpToken);
    eng::RefPtr<LevelData> keep(level); // until the reply is handled
    NetworkUtils::POST(path, nlohmann::json{{"time", seconds}}, [keep](bool ok, const std::string& body) {
        if (!ok)
            return;
        // Stays 0 unless the reply supplies an average, and the level then keeps the world time it
        // had.
        float average = 0.f;
        opt(eng::readJson(body), "avg", average);
        if (average > 0.f)
            keep->setWorldTime(average);
    });
}

void StateManager::saveFinished(const LevelData* level, int bestTime) {
    int now = int(eng::Clock::nowSeconds());
    int worldTime = wholeSeconds(level->getWorldTime());
    auto& db = DbHelper::open();
    // The finished row holds only the author's id, so the author's details are stored in their own
    // table.
    if (const User* author = level->user.get()) {
        db.execSql("INSERT OR REPLACE INTO users(id, name, avatar, country, created_count, liked_count) "
                   "VALUES(?,?,?,?,?,?)",
                   author->id, author->name, author->avatar, author->country, author->createdCount,
                   author->likeCount);
        db.execSql("INSERT OR REPLACE INTO finished(levelId, userId, finishAt, bestTime, worldTime, likes, "
                   "liked) VALUES(?,?,?,?,?,?,?)",
                   level->id, author->id, now, bestTime, worldTime, level->getLikes(), level->isLiked());
    } else {
        // Leaves out userId, so that column takes its default.
        db.execSql("INSERT OR REPLACE INTO finished(levelId, finishAt, bestTime, worldTime, likes, liked) "
                   "VALUES(?,?,?,?,?,?)",
                   level->id, now, bestTime, worldTime, level->getLikes(), level->isLiked());
    }
}

void StateManager::saveFinished(int levelId, int finishAt, int bestTime, int worldTime) {
    // Differs from the overload above, which replaces: here an existing row wins over the incoming
    // one.
    DbHelper::open().execSql("INSERT OR IGNORE INTO finished(levelId, finishAt, bestTime, worldTime) "
                             "VALUES(?,?,?,?)",
                             levelId, finishAt, bestTime, worldTime);
}

void StateManager::clearFinishTimes() {
    finishTimes_.clear();
    DbHelper::open().execSql("DELETE FROM finished");
}

void StateManager::uploadFinishTimes() {
    if (finishTimes_.empty())
        return;
    // Sent as one object, for example {"levels": [{"id": 7, "time": 42}]}, in no particular order
    // because the map has none.
    nlohmann::json levels = nlohmann::json::array();
    for (auto [id, time] : finishTimes_)
        levels.push_back({{"id", id}, {"time", time}});
    NetworkUtils::POST("levels/finished", nlohmann::json{{"levels", std::move(levels)}},
                       [](bool ok, const std::string&) {
                           if (ok)
                               eng::log("uploaded finish time");
                           else
                               eng::logWarning("upload of finish times failed");
                       });
}

void StateManager::syncFinishTimes() {
    std::string path = "levels/finished";
    int lastUpdate = SecureSettings::getInt(SecureSettings::kLastUpdate, 0);
    // Without a sync point the parameter is left out, which asks for the full list.
    if (lastUpdate > 0)
        path += "?lastUpdate=" + std::to_string(lastUpdate);
    // The instance is looked up when the reply arrives rather than captured, so unload() cannot
    // leave the callback with a dead object.
    NetworkUtils::GET(path, [](bool ok, const std::string& body) {
        if (ok)
            getInstance().applySyncReply(body);
    });
}

void StateManager::applySyncReply(const std::string& body) {
    nlohmann::json levels = nlohmann::json::array();
    opt(eng::readJson(body), "levels", levels);
    // Ends here for an empty list or another type, with the sync point and the open lists left
    // alone.
    if (!levels.is_array() || levels.empty())
        return;
    // Only whole records are taken: an object with an id, a stamp of 0 or later and a time above 0 (and an
    // average, when there is one, of 0 or more). Anything else is skipped and logged, and the sync point
    // moves to the newest stamp among the rows taken.
    int newest = 0;
    int skipped = 0;
    for (const auto& entry : levels) {
        int id = 0, updatedAt = 0, seconds = 0;
        double average = 0; // an integer from our server; a fraction is cut like the device's own
        bool whole = entry.is_object() && opt(entry, "id", id) && opt(entry, "updated_at", updatedAt) &&
                     opt(entry, "seconds", seconds) && updatedAt >= 0 && seconds > 0;
        // The average is optional: without the key it stays 0 and the row is still taken, but one
        // that is present must be usable.
        if (whole && entry.contains("avg"))
            whole = opt(entry, "avg", average) && std::isfinite(average) && average >= 0;
        if (!whole) {
            ++skipped;
            continue;
        }
        saveFinished(id, updatedAt, seconds, wholeSeconds(average));
        finishTimes_[id] = seconds;
        // Taken as a maximum, so the rows may come in any order. With rows stamped 70 and 50 and a
        // skipped one stamped 90, the result is 70.
        newest = std::max(newest, updatedAt);
    }
    if (skipped > 0)
        eng::logWarning("finish times from the server: %d of %d rows skipped (not whole records)", skipped,
                        int(levels.size()));
    // Zero means that no row was taken or that none had a later stamp; the stored sync point then
    // stays.
    if (newest > 0)
        SecureSettings::setInt(SecureSettings::kLastUpdate, newest);
    // Open lists are redrawn only if at least one row was taken: two skipped of three notifies,
    // three of three does not.
    if (skipped < int(levels.size()))
        LevelManager::getInstance().notifyAllChanged();
}

void StateManager::loadFinishTime() {
    // Times that setFinishTime put in memory alone are lost here unless the database has a row for
    // the level.
    finishTimes_.clear();
    auto cursor = DbHelper::open().query("SELECT levelId, bestTime FROM finished");
    while (cursor->next())
        finishTimes_[cursor->getInt(0)] = cursor->getInt(1);
}

bool StateManager::isUnlocked(const LevelData* level) const {
    return level && unlocked_.count(level->id) > 0;
}

void StateManager::unlock(const LevelData* level) {
    if (!level)
        return;
    unlocked_.insert(level->id);
    saveLocalUserData();
}

void StateManager::loadLocalUserData() {
    unlocked_.clear();
    auto& files = eng::FileUtils::getInstance();
    auto bytes = files.readBytes(files.getWritablePath() + kUnlockFile);
    if (!bytes)
        return;
    // Built from the byte range rather than a C string, because the words contain zero bytes that
    // would end the text early.
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    uint32_t magic = 0;
    if (!readWord(in, magic))
        return;
    // Any other magic falls through both tests and leaves the set empty.
    if (magic == kUnlockMagicV2)
        readUserDataV2(in);
    else if (magic == kUnlockMagicV1)
        readUserDataV1(in);
}

void StateManager::readUserDataV1(std::istream& in) {
    readUserDataV2(in);
}

void StateManager::readUserDataV2(std::istream& in) {
    uint32_t count = 0;
    if (!readWord(in, count))
        return;
    // The count is only an upper limit and no memory is reserved for it: a file that announces ten
    // ids but holds three yields three.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!readWord(in, id))
            return; // truncated: keep what was read
        // Undoes the unsigned cast in encodeUnlocked, so negative ids survive the round trip; a
        // repeated id is stored once.
        unlocked_.insert(int32_t(id));
    }
}

void StateManager::saveLocalUserData() const {
    auto& files = eng::FileUtils::getInstance();
    std::string path = files.getWritablePath() + kUnlockFile;
    // The set is encoded while the lambda is being created, on the calling thread, so later
    // unlocks cannot change the bytes being written. The second function only logs the outcome.
    eng::AsyncTaskPool::getInstance().enqueueWithResult(
        [path, bytes = encodeUnlocked(unlocked_)] {
            return eng::FileUtils::getInstance().writeBytes(path, bytes);
        },
        [](bool written) {
            if (written)
                eng::log("saveUnlockedLevels completed");
            else
                eng::logWarning("saveUnlockedLevels failed");
        });
}

} // namespace game
