/*
 * Keeps the daily archive and the record of collected rewards. The archive comes from a cache file
 * on first use, or from a server reply while it is still empty; each valid reply also rewrites
 * that file for later runs. The reward ids are read when the store is constructed and written back
 * in the background after a change.
 */
#include "game/library/PackStore.h"

#include "game/base/JsonOpt.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <cstdio>

namespace game {

std::unique_ptr<PackStore>& PackStore::instance() {
    static auto* holder = new std::unique_ptr<PackStore>(); // never destroyed
    return *holder;
}

PackStore::PackStore() {
    loadPackStatus();
}

PackStore& PackStore::shared() {
    auto& store = instance();
    if (!store)
        store.reset(new PackStore());
    return *store;
}

void PackStore::unload() {
    instance().reset();
}

const std::vector<eng::RefPtr<DailyPack>>& PackStore::getPacks(int catalog) {
    if (catalog != PuzzlePack::kDaily)
        return none_;
    // An archive that stays empty makes each call try the file again.
    if (archive_.empty()) {
        auto& files = eng::FileUtils::getInstance();
        if (auto text = files.readText(files.getWritablePath() + kArchiveFile))
            readArchive(*text);
    }
    return archive_;
}

DailyPack* PackStore::getCurrentMonth() {
    const auto& packs = getPacks(PuzzlePack::kDaily);
    // Looks at the front entry alone, which relies on the archive being ordered newest first.
    return !packs.empty() && packs.front()->isCurrentMonth() ? packs.front().get() : nullptr;
}

bool PackStore::readArchive(const std::string& text) {
    nlohmann::json reply = eng::readJson(text);
    nlohmann::json entries;
    if (!opt(reply, "archives", entries) || !entries.is_array()) {
        eng::logError("Failed to parse daily achieve");
        return false;
    }
    // Dropped only after the text has proved to hold an array, so a bad reply or cache file leaves
    // the present archive as it was.
    archive_.clear();
    for (const nlohmann::json& entry : entries) {
        std::string key;
        int count = 0;
        opt(entry, "month", key);
        opt(entry, "count", count);
        int year = 0, month = 0;
        // Catches a character after the month: "2024-05" converts two values and passes,
        // "2024-05x" converts three and "2024" only one, so both fail. An entry that fails still
        // gets its pack, with year and month 0.
        char rest = 0;
        // "%Y-%m" exactly; anything else leaves the month unknown.
        if (std::sscanf(key.c_str(), "%4d-%2d%c", &year, &month, &rest) != 2 || month < 1 || month > 12)
            year = month = 0;
        archive_.emplace_back(DailyPack::create(year, month, count));
    }
    return true;
}

void PackStore::loadPacks(int catalog, PacksCallback callback) {
    if (catalog != PuzzlePack::kDaily) {
        // Without a request the callback runs at once, before loadPacks returns.
        if (callback)
            callback(none_);
        return;
    }
    NetworkUtils::GET("levels/daily/archives",
                      [callback = std::move(callback)](bool ok, const std::string& body) {
                          // The store is process-wide; it is looked up again rather than captured.
                          PackStore& store = PackStore::shared();
                          // Comes before getPacks, so that an archive which was empty already
                          // holds the reply when the callback sees it. After a failed request
                          // getPacks still offers the cached months.
                          if (ok)
                              store.onArchiveReply(body);
                          const auto& packs = store.getPacks(PuzzlePack::kDaily);
                          if (callback)
                              callback(packs);
                          else
                              eng::log("Got %d packs", int(packs.size()));
                      });
}

void PackStore::onArchiveReply(const std::string& body) {
    // The archive read at start stays for the run; a newer one is used from the next start on. A reply
    // that does not read as an archive leaves the cached one in place.
    PackStore parsed;
    // Parsed into a separate store, because readArchive on this one would replace packs that are
    // in use.
    if (!parsed.readArchive(body))
        return;
    if (archive_.empty())
        archive_ = std::move(parsed.archive_);
    auto& files = eng::FileUtils::getInstance();
    // The body is stored as received; getPacks later reads it with the same readArchive that has
    // just accepted it.
    files.writeText(files.getWritablePath() + kArchiveFile, body);
    if (!archive_.empty() && archive_.front()->shouldRefresh())
        prepareToday(archive_.front().get());
}

void PackStore::prepareToday(DailyPack* month) {
    eng::RefPtr<DailyPack> keep(month);
    // The callback owns a reference, which keeps the month alive until the download ends, even if
    // the store is unloaded meanwhile.
    month->download([keep](bool ok) {
        if (!ok || keep->getCount() == 0)
            return;
        eng::RefPtr<LevelData> latest = keep->getLevels().front();
        // The callback does nothing but hold the level until its data has been loaded.
        latest->loadData([latest](bool) {});
    });
}

bool PackStore::isRewardCollected(const PuzzlePack* pack) const {
    return pack && pack->id != 0 && rewarded_.count(pack->id) > 0;
}

void PackStore::setRewardCollected(const PuzzlePack* pack) {
    // insert() reports false in its second member for an id already in the set, so a repeated call
    // does not write the file again.
    if (!pack || pack->id == 0 || !rewarded_.insert(pack->id).second)
        return;
    savePackStatus();
}

namespace {

// Reads the ids of `key` into `into`, as far as they are ids; false when the member is not a list of them.
bool readIds(const nlohmann::json& status, const char* key, std::set<int32_t>& into) {
    // A missing key counts as an empty list. Ids inserted before an unusable element stay in the
    // set, even though the result is false.
    auto it = status.find(key);
    if (it == status.end())
        return true;
    if (!it->is_array())
        return false;
    for (const nlohmann::json& id : *it) {
        if (!id.is_number_integer())
            return false;
        into.insert(int32_t(id.get<int64_t>()));
    }
    return true;
}

} // namespace

void PackStore::loadPackStatus() {
    auto& files = eng::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + kStatusFile;
    // Before the first save there is no file, which is not an error and is not logged.
    if (!files.isFileExist(path))
        return;
    auto bytes = files.readBytes(path);
    // The two flags demand that the whole input is consumed and turn off exceptions; damaged bytes
    // then give a discarded value, which fails the is_object() test below.
    nlohmann::json status = bytes ? nlohmann::json::from_msgpack(*bytes, true, false) : nlohmann::json();
    if (!status.is_object() || !readIds(status, "unlock", unlocked_) || !readIds(status, "rewarded", rewarded_))
        eng::logError("Failed to load pack status");
}

void PackStore::savePackStatus() const {
    // The unlocked ids go back as they were read, since the file is written whole and would lose
    // them otherwise.
    const nlohmann::json status = {{"unlock", unlocked_}, {"rewarded", rewarded_}};
    auto& files = eng::FileUtils::getInstance();
    // The path and the packed bytes are made here, when the lambda is created, so the task never
    // touches the sets.
    eng::AsyncTaskPool::getInstance().enqueueWithResult(
        [path = files.getWritablePath() + kStatusFile, bytes = nlohmann::json::to_msgpack(status)] {
            return eng::FileUtils::getInstance().writeBytes(path, bytes);
        },
        [](bool written) {
            if (written)
                eng::log("Pack status saved");
            else
                eng::logWarning("Pack status not saved");
        });
}

} // namespace game
