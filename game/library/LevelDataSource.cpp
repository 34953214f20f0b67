/*
 * Keeps one list of levels and brings it up to date from the server, from a cache file or by local
 * edits. A download is checked first, then replaces the levels, then goes to the cache file, and
 * the listeners hear of it last; `loadCache` sends the file's text through the same check. Each
 * level points back to its list without owning it, so whatever drops a level here also clears that
 * pointer if it still leads here. `finishCount_` is a cached number that adding or dropping levels
 * resets to -1. The player's own list also follows the signed-in account.
 */
#include "game/library/LevelDataSource.h"

#include "game/base/JsonOpt.h"
#include "game/base/ScreenHooks.h"
#include "game/bridge/Nimbo.h"
#include "game/library/DraftData.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataCache.h"
#include "game/library/LevelManager.h"
#include "game/online/AccountManager.h"
#include "game/online/NetworkUtils.h"
#include "game/online/UserCache.h"

#include "engine/base/Clock.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <cstdio>

namespace game {
namespace {

// What differs between list types. An empty path makes `download` fail at once, and an empty file
// name turns the disk cache off for that list.
struct TypeValues {
    const char* name;
    const char* downloadPath;
    const char* cacheFile;
};

TypeValues valuesOf(LevelDataSourceType type) {
    // The switch names its cases and has no default, so compilers that check enum switches can
    // point out a newly added type. The returned pointers refer to string literals and stay valid.
    switch (type) {
    case LevelDataSourceType::Mine:
        return {"MY ARTWORK", "levels/my", "my"};
    case LevelDataSourceType::Liked:
        return {"FAVORITE", "levels/liked", "liked"};
    case LevelDataSourceType::Builtin:
        return {"", "", "kpq"};
    case LevelDataSourceType::Trending:
        return {"POPULAR", "levels/hot", "hot"};
    case LevelDataSourceType::Recent:
        return {"RECENT", "levels/recent", "recent"};
    case LevelDataSourceType::Spam:
        return {"SPAM", "admin/spams", ""};
    case LevelDataSourceType::Admin:
        return {"GALLERY", "admin/levels", "admin"};
    case LevelDataSourceType::Daily:
        return {"", "levels/daily", "daily"};
    case LevelDataSourceType::Legacy:
        return {"", "admin/legacy", ""};
    case LevelDataSourceType::User: // named and located by its user
    case LevelDataSourceType::Special:
    case LevelDataSourceType::Unknown:
        break;
    }
    return {"", "", ""};
}

// A list reply: an object whose "levels", when present, is an array of objects.
bool isListReply(const nlohmann::json& reply) {
    if (!reply.is_object())
        return false;
    auto levels = reply.find("levels");
    // A missing member is accepted and leads to an empty list.
    if (levels == reply.end())
        return true;
    // One wrong entry refuses the whole reply: [{"id": 5}, 7] fails, and the old list stays
    // instead of being partly replaced. An empty array passes.
    return levels->is_array() &&
           std::all_of(levels->begin(), levels->end(), [](const nlohmann::json& l) { return l.is_object(); });
}

std::function<bool()>& puzzleOnScreenTest() {
    // A static inside the function is built on first use, so the test can be installed at any
    // point of start-up.
    static std::function<bool()> test;
    return test;
}

bool isPuzzleOnScreen() {
    // Calling an empty `std::function` throws, so the first half must be checked before the call.
    // With no test installed the answer is false.
    return puzzleOnScreenTest() && puzzleOnScreenTest()();
}

} // namespace

void LevelDataSource::setPuzzleOnScreenTest(std::function<bool()> test) {
    puzzleOnScreenTest() = std::move(test);
}

LevelDataSource::LevelDataSource(LevelDataSourceType type) : type_(type) {
    if (type_ != LevelDataSourceType::Mine)
        return;
    // The cache is read first because its reply may name a user; `takeAccount` then compares that
    // user's id with the account's and replaces the user when they differ.
    loadCache();
    takeAccount();
    AccountManager::getInstance()->addListener(this);
}

LevelDataSource* LevelDataSource::create(LevelDataSourceType type) {
    auto* source = new LevelDataSource(type);
    source->autorelease();
    return source;
}

// With a null user the list has an empty name and no download path, so a download reports failure
// without a request.
LevelDataSource* LevelDataSource::create(User* user) {
    auto* source = new LevelDataSource(LevelDataSourceType::User);
    source->user_ = user;
    source->autorelease();
    return source;
}

LevelDataSource::~LevelDataSource() {
    // Only the player's own list registered with the account manager in the constructor, so only
    // that one has to leave it.
    if (type_ == LevelDataSourceType::Mine)
        AccountManager::getInstance()->removeListener(this);
    // Levels may outlive the list (a scene holds one); they must not point at it any more.
    for (auto& level : levels_)
        if (level->source == this)
            level->source = nullptr;
}

std::string LevelDataSource::getName() const {
    if (type_ == LevelDataSourceType::User)
        return user_ ? user_->getDisplayName() : std::string();
    return valuesOf(type_).name;
}

bool LevelDataSource::isEditable() const {
    return type_ == LevelDataSourceType::Mine || type_ == LevelDataSourceType::Admin ||
           type_ == LevelDataSourceType::Legacy;
}

std::string LevelDataSource::getCacheFile() const {
    return valuesOf(type_).cacheFile;
}

std::string LevelDataSource::getDownloadUrl() const {
    if (type_ == LevelDataSourceType::User)
        return user_ ? "user/" + std::to_string(user_->id) + "/levels" : std::string();
    return valuesOf(type_).downloadPath;
}

std::string LevelDataSource::getUploadUrl(const LevelData* level) const {
    if (!level)
        return {};
    // This asks the level's own list, not this one, so a level from an administrator list keeps
    // its admin path whichever list sends it. Id 0 creates and any other id updates:
    // "admin/levels" against "admin/level/42".
    if (level->isAdmin())
        return level->id == 0 ? "admin/levels" : "admin/level/" + std::to_string(level->id);
    // Other lists fall through to an empty path, which `upload` treats as a refusal.
    if (type_ == LevelDataSourceType::Mine)
        return level->id == 0 ? "levels" : "levels/" + std::to_string(level->id);
    return {};
}

User* LevelDataSource::getUser() {
    return type_ == LevelDataSourceType::Mine ? makeMe() : user_.get();
}

User* LevelDataSource::makeMe() {
    if (!user_)
        takeAccount();
    return user_.get();
}

// Makes `user_` match the account and tells whether that meant another player. With user 5 listed
// and account 5, only the profile fields are copied and the result is false; with account 9, user
// 9 takes the place and the result is true. An account with id 0 gets a profile of its own that
// stays out of the shared cache.
bool LevelDataSource::takeAccount() {
    const uint32_t id = AccountManager::getInstance()->getAccount().id;
    const bool switched = !user_ || user_->id != id;
    if (switched) {
        // One player, one profile: another player's is the shared one of that id, never this one renamed.
        User* shared = id != 0 ? UserCache::sharedCache().get(id) : nullptr;
        user_ =
            shared ? shared : (id != 0 ? UserCache::sharedCache().put(User::create(id)) : User::create(0));
    }
    // Runs without a switch too, so changed account details reach the profile the levels share.
    user_->copyFromAccount();
    return switched;
}

bool LevelDataSource::shouldRefresh() const {
    // A list under a puzzle in play stays as it is: the game holds its level and offers the next one.
    if (isPuzzleOnScreen() && !levels_.empty())
        return false;
    switch (type_) {
    case LevelDataSourceType::Mine:
    case LevelDataSourceType::Liked:
        // Without a social account these lists change only here, so the cached list stands.
        if (!AccountManager::getInstance()->isSignInBy3rdParty() && !levels_.empty())
            return false;
        break;
    case LevelDataSourceType::Daily:
    case LevelDataSourceType::Builtin:
        // Age does not matter for these two types: they are fetched only while the list is empty.
        return levels_.empty();
    default:
        break;
    }
    // 0 means that no download has succeeded yet. Reading the cache file does not set the time, so
    // a list shown from disk is still refreshed, and a failed download leaves the way open for
    // another try.
    return lastDownload_ == 0 || eng::Clock::nowSeconds() - lastDownload_ > kRefreshSeconds;
}

bool LevelDataSource::loadCache() {
    const std::string name = getCacheFile();
    if (name.empty())
        return false;
    auto& files = eng::FileUtils::getInstance();
    auto text = files.readText(files.getWritablePath() + name);
    if (!text)
        return false;
    // The text is checked before anything is cleared, so a damaged file leaves the present levels
    // in place.
    if (!parseJson(*text)) {
        eng::logError("Failed to parse local cache");
        return false;
    }
    notifyChanged();
    return true;
}

void LevelDataSource::readJson(const nlohmann::json& reply) {
    clearLevels();
    nlohmann::json member;
    // The user is read before the levels because each of them is given `user_` below. When the
    // reply names nobody, the earlier user stays.
    if (opt(reply, "user", member))
        if (User* named = User::fromJson(member))
            user_ = named;
    if (!opt(reply, "levels", member) || !member.is_array())
        return;
    for (const nlohmann::json& record : member) {
        if (!record.is_object())
            continue;
        LevelData* level = LevelData::create();
        level->readJson(record);
        // In a list that has a user, this replaces the author read from the record, so all its
        // levels share one profile object and a like on any of them changes the same count. Lists
        // without a user keep each record's own author.
        if (user_)
            level->user = user_;
        // Added without a notice, so that listeners are told once by the caller and not once per
        // level.
        appendQuietly(level);
    }
}

bool LevelDataSource::parseJson(const std::string& text) {
    nlohmann::json reply = eng::readJson(text);
    // Checked before `readJson`, which starts by emptying the list.
    if (reply.is_discarded() || !isListReply(reply))
        return false;
    readJson(reply);
    return true;
}

void LevelDataSource::download() {
    download({});
}

void LevelDataSource::download(Callback callback) {
    const std::string path = getDownloadUrl();
    if (path.empty()) {
        eng::logWarning("%s: no list to download", getDataSourceName(type_).c_str());
        notifyFailed();
        if (callback)
            callback(false);
        return;
    }
    // Held by the reply handler, so the list lives until the answer arrives even if its screen has
    // closed.
    eng::RefPtr<LevelDataSource> self(this);
    NetworkUtils::GET(path, [self, callback](bool ok, const std::string& body) {
        if (ok)
            self->onDownloaded(body);
        else
            self->notifyFailed();
        if (callback)
            callback(ok);
    });
}

void LevelDataSource::onDownloaded(const std::string& body) {
    // The cache file takes the reply only once it has parsed, so a bad reply never replaces the good list
    // that offline play needs.
    if (!parseJson(body)) {
        eng::logWarning("%s: reply is no level list", getDataSourceName(type_).c_str());
        notifyFailed();
        return;
    }
    const std::string name = getCacheFile();
    if (!name.empty()) {
        auto& files = eng::FileUtils::getInstance();
        const std::string path = files.getWritablePath() + name;
        eng::logDebug("save to: %s", path.c_str());
        // Writes the server's text as it came, so `loadCache` later reads exactly what was
        // accepted here.
        files.writeText(path, body);
    }
    // Must follow the parsing, which may have replaced `user_` with the user named in the reply.
    if (type_ == LevelDataSourceType::Mine && user_)
        AccountManager::getInstance()->updateInfo(user_.get());
    lastDownload_ = eng::Clock::nowSeconds();
    notifyChanged();
}

void LevelDataSource::upload(LevelData* level, Callback callback) {
    // The path is worked out before `source` changes below, because `isAdmin` depends on the
    // level's old list. A null level gives an empty path and ends here, before it is used.
    const std::string path = getUploadUrl(level);
    if (path.empty()) {
        if (callback)
            callback(false);
        return;
    }
    level->source = this;
    eng::RefPtr<LevelDataSource> self(this);
    eng::RefPtr<LevelData> keep(level);
    NetworkUtils::POST(path, level->toUploadJson(), [self, keep, callback](bool ok, const std::string& body) {
        // `onUploaded` runs only after a successful request, and its own checks can still turn the
        // result into a failure.
        ok = ok && self->onUploaded(keep.get(), body);
        if (callback)
            callback(ok);
    });
}

bool LevelDataSource::onUploaded(LevelData* level, const std::string& body) {
    nlohmann::json reply = eng::readJson(body);
    int32_t id = 0;
    // The id must be positive, as 0 stands for a level that was never uploaded. Nothing on the
    // level changes when the reply is refused.
    if (!reply.is_object() || !opt(reply, "id", id) || id <= 0) {
        eng::logWarning("upload: reply has no level id");
        return false;
    }
    level->isTestPlay = false;
    level->id = id;
    opt(reply, "shareCode", level->shareCode);
    // There are three cases. If the level itself is listed, it is already up to date. If another
    // object with this id is listed, as when a copy was edited, that entry takes over the name and
    // picture. If none is found, the level is new: with reply id 42 and no entry 42, it is
    // appended and the author's count grows.
    if (LevelData* listed = findById(id)) {
        if (listed != level)
            listed->assign(*level);
    } else {
        appendQuietly(level);
        if (user_)
            ++user_->createdCount;
    }
    // The picture held in memory under this id may predate the upload.
    LevelDataCache::shared().clear(id);
    DraftData::clear();
    nimbo::onEvent("DIY_published");
    // The size is taken after the append, so the event belongs to the list as it now stands. Other
    // sizes send only the general event.
    if (levels_.size() == 10)
        nimbo::onEvent("DIY_published_10");
    else if (levels_.size() == 5)
        nimbo::onEvent("DIY_published_5");
    notifyChanged();
    return true;
}

void LevelDataSource::remove(LevelData* level, Callback callback) {
    std::string path;
    if (level && level->isAdmin())
        path = "admin/level/" + std::to_string(level->id);
    else if (level && level->isMine())
        path = "levels/" + std::to_string(level->id);
    // A null level also ends here, which is why `level->id` can be read below.
    if (path.empty()) {
        if (callback)
            callback(false);
        return;
    }
    eng::RefPtr<LevelDataSource> self(this);
    // Only the id is captured, so the reply does not depend on the level object still existing.
    NetworkUtils::DELETE(path, [self, id = level->id, callback](bool ok, const std::string&) {
        if (ok) {
            LevelManager::getInstance().removeAllCached(id);
            if (self->user_)
                --self->user_->createdCount;
            self->notifyChanged();
        }
        if (callback)
            callback(ok);
    });
}

void LevelDataSource::updateOrder(LevelData* level, int order, Callback callback) {
    if (!LevelManager::isAdminBuild() || !level || !level->isAdmin())
        return;
    eng::RefPtr<LevelDataSource> self(this);
    eng::RefPtr<LevelData> keep(level);
    const std::string path = "admin/level/" + std::to_string(level->id) + "/order";
    NetworkUtils::POST(path, nlohmann::json{{"o", order}},
                       [self, keep, order, callback](bool ok, const std::string&) {
                           if (ok) {
                               keep->sort = order;
                               // Keeps the list in ascending order: with 10, 20 and 30, changing
                               // the last to 15 gives 10, 15, 20. Levels with equal values may
                               // swap places, since `std::sort` is not stable. Reordering leaves
                               // the finished count valid.
                               std::sort(self->levels_.begin(), self->levels_.end(),
                                         [](const auto& a, const auto& b) { return a->sort < b->sort; });
                           }
                           // Sent after a failure too, when the order is unchanged.
                           self->notifyChanged();
                           if (callback)
                               callback(ok);
                       });
}

void LevelDataSource::onAccountChanged() {
    if (takeAccount())
        download(); // another player's levels
    // Goes out at once for the profile details just copied; a download started above gives its own
    // notice when it ends.
    notifyChanged();
}

void LevelDataSource::reload() {
    // Emptied first, so a missing or unreadable file leaves an empty list and not the old one.
    clearLevels();
    loadCache();
}

int LevelDataSource::indexOf(const LevelData* level) const {
    // Compares addresses, so a copy with the same id is not found; `findById` is the search that
    // matches by id.
    for (size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].get() == level)
            return int(i);
    return -1;
}

LevelData* LevelDataSource::findById(int id) const {
    for (const auto& level : levels_)
        if (level->id == id)
            return level.get();
    return nullptr;
}

void LevelDataSource::insert(LevelData* level) {
    insert(0, level);
}

void LevelDataSource::insert(int position, LevelData* level) {
    if (!level)
        return;
    // A level keeps the list it came from; another list, or a second place in this one, gets a copy.
    eng::RefPtr<LevelData> entry(level);
    // A level that has no list yet is taken in as it is, so the caller's object and the entry are
    // the same.
    if (level->source)
        entry = LevelData::createCopy(*level);
    entry->source = this;
    // Positions outside the list are pulled to its ends: with 3 levels, -1 becomes 0 and 9 becomes
    // 3, which appends.
    position = std::clamp(position, 0, int(levels_.size()));
    levels_.insert(levels_.begin() + position, entry);
    finishCount_ = -1;
    notifyChanged();
}

void LevelDataSource::append(LevelData* level) {
    insert(int(levels_.size()), level);
}

// Takes the object itself and overwrites its `source`, without the copy that `insert` would make.
// It suits levels just created by `readJson` or attached by `upload`; the caller has to notify.
void LevelDataSource::appendQuietly(LevelData* level) {
    level->source = this;
    levels_.emplace_back(level);
    finishCount_ = -1;
}

void LevelDataSource::clearLevels() {
    for (auto& level : levels_)
        if (level->source == this)
            level->source = nullptr;
    levels_.clear();
    finishCount_ = -1; // counted again for the new list
}

void LevelDataSource::removeById(int id) {
    auto it =
        std::find_if(levels_.begin(), levels_.end(), [&](const auto& level) { return level->id == id; });
    if (it == levels_.end())
        return;
    // Done before the erase, which ends the iterator and may drop the last reference to the level.
    if ((*it)->source == this)
        (*it)->source = nullptr;
    levels_.erase(it);
    finishCount_ = -1;
    notifyChanged();
}

void LevelDataSource::setFinished(LevelData* level, bool isFirst) {
    // A count of 4 becomes 5 the first time a level is finished; a repeat leaves it alone. A count
    // of -1 stays, because `getFinishCount` will go through the whole list anyway.
    if (isFirst && finishCount_ >= 0)
        ++finishCount_;
    // Holding a reference keeps the level's address in use, so the address comparison in
    // `isNewFinished` cannot match a later level at the same place.
    newFinished_.emplace_back(level);
}

int LevelDataSource::getFinishCount() {
    // Counted on demand and then kept until levels are added or dropped.
    if (finishCount_ < 0)
        finishCount_ =
            int(std::count_if(levels_.begin(), levels_.end(), [](const auto& l) { return l->isFinished(); }));
    return finishCount_;
}

bool LevelDataSource::isNewFinished(const LevelData* level) const {
    return std::any_of(newFinished_.begin(), newFinished_.end(),
                       [&](const auto& l) { return l.get() == level; });
}

void LevelDataSource::addListener(LevelDataChangedListener* listener) {
    listeners_.push_back(listener);
}

void LevelDataSource::removeListener(LevelDataChangedListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end())
        listeners_.erase(it);
}

void LevelDataSource::notifyChanged() {
    // A listener may remove itself while being told.
    auto listeners = listeners_;
    for (LevelDataChangedListener* listener : listeners)
        listener->onLevelDataChanged();
}

void LevelDataSource::notifyFailed() {
    // The notice may wait for a screen transition, and this reference keeps the list alive until
    // then.
    eng::RefPtr<LevelDataSource> self(this);
    // One timer key per list: two lists failing during one transition must both reach their screens,
    // and a key shared between them would let the second replace the first.
    char key[48];
    // With a 64-bit pointer printed as 0x and 16 digits, the text takes 13 + 18 characters and a
    // terminator, 32 of the 48 bytes.
    std::snprintf(key, sizeof key, "notifyFailed_%p", static_cast<void*>(this));
    ScreenHooks::afterTransition([self] { self->tellLoadFailed(); }, key);
}

void LevelDataSource::tellLoadFailed() {
    // Copied when the notice is delivered and not when the failure happened, so a screen that
    // registered during the transition hears it too.
    auto listeners = listeners_;
    for (LevelDataChangedListener* listener : listeners)
        listener->onLoadFailed();
}

} // namespace game
