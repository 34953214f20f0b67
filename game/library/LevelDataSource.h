#pragma once

#include "game/library/LevelDataChangedListener.h"
#include "game/library/LevelDataSourceBase.h"
#include "game/model/LevelDataSourceType.h"

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <vector>

namespace game {

class LevelData;

// An ordered list of levels from one origin. It holds a reference to each level and is each level's
// `source`; it tracks which of its levels were newly finished and tells its listeners about changes.
class LevelDataSource : public LevelDataSourceBase {
public:
    static LevelDataSource* create(LevelDataSourceType type);
    ~LevelDataSource() override;

    LevelDataSourceType getType() const { return type_; }
    const std::vector<eng::RefPtr<LevelData>>& getLevels() const { return levels_; }
    int getCount() const { return int(levels_.size()); }
    // Position of the level in the list; -1 when absent.
    int indexOf(const LevelData* level) const;
    LevelData* findById(int id) const;

    // A level that already belongs to another source is inserted as a copy; the inserted level's source
    // becomes this list. Each edit notifies the listeners.
    void insert(LevelData* level);
    void insert(int position, LevelData* level);
    void append(LevelData* level);
    void removeById(int id);

    // Completion bookkeeping, after every completion of one of the list's levels.
    virtual void setFinished(LevelData* level, bool isFirst);
    // Number of finished levels, counted once and then kept up to date by setFinished.
    int getFinishCount();
    bool hasNewFinished() const { return !newFinished_.empty(); }
    bool isNewFinished(const LevelData* level) const;
    void clearLastFinish() { newFinished_.clear(); }
    const std::vector<eng::RefPtr<LevelData>>& getNewFinished() const { return newFinished_; }

    void addListener(LevelDataChangedListener* listener);
    void removeListener(LevelDataChangedListener* listener);
    void notifyChanged();

protected:
    explicit LevelDataSource(LevelDataSourceType type) : type_(type) {}
    // Adds without notifying (list loaders notify once at the end).
    void appendQuietly(LevelData* level);
    void clearLevels();

private:
    LevelDataSourceType type_;
    std::vector<eng::RefPtr<LevelData>> levels_;
    int finishCount_ = -1;
    std::vector<eng::RefPtr<LevelData>> newFinished_;
    std::vector<LevelDataChangedListener*> listeners_;
};

} // namespace game
