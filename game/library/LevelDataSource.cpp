#include "game/library/LevelDataSource.h"

#include "game/model/LevelData.h"
#include "game/online/JsonOpt.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>

namespace game {
namespace {

struct TypeValues {
    const char* name;
    const char* downloadPath;
    const char* cacheFile;
};

TypeValues valuesOf(LevelDataSourceType type) {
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
    if (levels == reply.end())
        return true;
    return levels->is_array() &&
           std::all_of(levels->begin(), levels->end(), [](const nlohmann::json& l) { return l.is_object(); });
}

} // namespace

LevelDataSource* LevelDataSource::create(LevelDataSourceType type) {
    auto* source = new LevelDataSource(type);
    source->autorelease();
    return source;
}

LevelDataSource* LevelDataSource::create(User* user) {
    auto* source = new LevelDataSource(LevelDataSourceType::User);
    source->user_ = user;
    source->autorelease();
    return source;
}

LevelDataSource::~LevelDataSource() {
    // Levels may outlive the list (a scene holds one); they must not point at it any more.
    for (auto& level : levels_)
        if (level->source == this)
            level->source = nullptr;
}

std::string LevelDataSource::getName() const {
    if (type_ == LevelDataSourceType::User)
        return user_ ? user_->name : std::string();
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
    if (level->isAdmin())
        return level->id == 0 ? "admin/levels" : "admin/level/" + std::to_string(level->id);
    if (type_ == LevelDataSourceType::Mine)
        return level->id == 0 ? "levels" : "levels/" + std::to_string(level->id);
    return {};
}

bool LevelDataSource::shouldRefresh() const {
    switch (type_) {
    case LevelDataSourceType::Daily:
    case LevelDataSourceType::Builtin:
        return levels_.empty();
    default:
        break;
    }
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
        if (user_)
            level->user = user_;
        appendQuietly(level);
    }
}

bool LevelDataSource::parseJson(const std::string& text) {
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (reply.is_discarded() || !isListReply(reply))
        return false;
    readJson(reply);
    return true;
}

void LevelDataSource::reload() {
    clearLevels();
    loadCache();
}

int LevelDataSource::indexOf(const LevelData* level) const {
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
    eng::RefPtr<LevelData> entry(level);
    if (level->source && level->source != this)
        entry = LevelData::createCopy(*level);
    entry->source = this;
    position = std::clamp(position, 0, int(levels_.size()));
    levels_.insert(levels_.begin() + position, entry);
    notifyChanged();
}

void LevelDataSource::append(LevelData* level) {
    insert(int(levels_.size()), level);
}

void LevelDataSource::appendQuietly(LevelData* level) {
    level->source = this;
    levels_.emplace_back(level);
}

void LevelDataSource::clearLevels() {
    for (auto& level : levels_)
        if (level->source == this)
            level->source = nullptr;
    levels_.clear();
}

void LevelDataSource::removeById(int id) {
    auto it =
        std::find_if(levels_.begin(), levels_.end(), [&](const auto& level) { return level->id == id; });
    if (it == levels_.end())
        return;
    if ((*it)->source == this)
        (*it)->source = nullptr;
    levels_.erase(it);
    notifyChanged();
}

void LevelDataSource::setFinished(LevelData* level, bool isFirst) {
    if (isFirst && finishCount_ >= 0)
        ++finishCount_;
    newFinished_.emplace_back(level);
}

int LevelDataSource::getFinishCount() {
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
    auto* transition = dynamic_cast<eng::TransitionScene*>(eng::Director::getInstance()->getRunningScene());
    eng::Scene* incoming = transition ? transition->getInScene() : nullptr;
    if (!incoming) {
        tellLoadFailed();
        return;
    }
    eng::RefPtr<LevelDataSource> self(this);
    incoming->scheduleOnce([self](float) { self->tellLoadFailed(); }, 0.5f, "notifyFailed");
}

void LevelDataSource::tellLoadFailed() {
    auto listeners = listeners_;
    for (LevelDataChangedListener* listener : listeners)
        listener->onLoadFailed();
}

} // namespace game
