#include "game/library/LevelDataSource.h"

#include "game/model/LevelData.h"

#include <algorithm>

namespace game {

LevelDataSource* LevelDataSource::create(LevelDataSourceType type) {
    auto* source = new LevelDataSource(type);
    source->autorelease();
    return source;
}

LevelDataSource::~LevelDataSource() {
    // Levels may outlive the list (a scene holds one); they must not point at it any more.
    for (auto& level : levels_)
        if (level->source == this)
            level->source = nullptr;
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

} // namespace game
