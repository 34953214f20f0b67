#pragma once

namespace game {

// Told when a level list changed or failed to load.
class LevelDataChangedListener {
public:
    virtual void onLevelDataChanged() = 0;
    virtual void onLoadFailed() {}

protected:
    ~LevelDataChangedListener() = default;
};

} // namespace game
