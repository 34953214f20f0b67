#include "game/library/LevelManager.h"

#include "game/bridge/BuildConfig.h"
#include "game/library/LevelDataCache.h"
#include "game/model/LevelData.h"

namespace game {

std::unique_ptr<LevelManager>& LevelManager::instance() {
    static auto* holder = new std::unique_ptr<LevelManager>(); // never destroyed
    return *holder;
}

LevelManager& LevelManager::getInstance() {
    auto& manager = instance();
    if (!manager)
        manager.reset(new LevelManager());
    return *manager;
}

void LevelManager::unload() {
    instance().reset();
}

bool LevelManager::isAdminBuild() {
    return !nimbo::BuildConfig::shared().adminToken.empty();
}

LevelDataSource* LevelManager::getDataSource(LevelDataSourceType type) {
    if (type == LevelDataSourceType::Unknown || type == LevelDataSourceType::User)
        return nullptr;
    if (type == LevelDataSourceType::Admin && !isAdminBuild())
        return nullptr;
    auto it = sources_.find(type);
    if (it != sources_.end())
        return it->second.get();
    eng::RefPtr<LevelDataSource> source(LevelDataSource::create(type));
    source->loadCache();
    sources_.emplace(type, source);
    return source.get();
}

BuiltinDataSource* LevelManager::getKPQLevels() {
    if (!builtin_) {
        builtin_ = BuiltinDataSource::create();
        builtin_->loadCache();
    }
    return builtin_.get();
}

LevelDataSource* LevelManager::getUserLevels(User* user) {
    return LevelDataSource::create(user);
}

void LevelManager::loadLevelById(int id, LevelCallback callback) {
    for (auto& [type, source] : sources_) {
        if (LevelData* level = source->findById(id)) {
            callback(level);
            return;
        }
    }
    callback(nullptr);
}

void LevelManager::removeAllCached(int id) {
    for (auto& [type, source] : sources_)
        source->removeById(id);
    LevelDataCache::shared().clear(id);
}

void LevelManager::notifyAllChanged() {
    for (auto& [type, source] : sources_)
        source->notifyChanged();
}

} // namespace game
