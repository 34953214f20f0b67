/*
 * Holds what is needed to build the editor again: create copies the canvas and picks the level's
 * own source, falling back to the given one when the level or its source is null.
 */
#include "game/editor/EditorSceneState.h"

#include "game/editor/EditorScene.h"
#include "game/library/LevelData.h"

namespace game {

EditorSceneState* EditorSceneState::create(LevelDataSource* source, LevelData* level, const EditorCanvas& canvas) {
    auto* state = new EditorSceneState();
    state->source_ = level && level->source ? level->source : source;
    state->level_ = level;
    state->canvas_ = canvas;
    state->autorelease();
    return state;
}

eng::Scene* EditorSceneState::restore() {
    return EditorScene::create(source_, level_.get(), &canvas_);
}

} // namespace game
