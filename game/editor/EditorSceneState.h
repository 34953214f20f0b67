#pragma once

#include "game/editor/EditorCanvas.h"
#include "game/ui/SceneState.h"

#include "engine/base/RefPtr.h"

#include <optional>

namespace game {

class LevelData;
class LevelDataSource;

// How to rebuild the editor after a trial play or another pushed screen: the level it last generated and
// the canvas exactly as it was (block order and mask colours), so its undo history carries on.
class EditorSceneState : public SceneState {
public:
    static EditorSceneState* create(LevelDataSource* source, LevelData* level, const EditorCanvas& canvas);
    // A new editor from the kept canvas, on the level's source.
    eng::Scene* restore() override;
    LevelData* getLevel() const { return level_.get(); }

protected:
    EditorSceneState() = default;

private:
    LevelDataSource* source_ = nullptr;
    eng::RefPtr<LevelData> level_;
    EditorCanvas canvas_;
};

} // namespace game
