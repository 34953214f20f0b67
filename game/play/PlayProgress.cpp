/*
 * Keeps one unfinished puzzle in a JSON file and reads it back. save() writes the level's
 * identity, the time, the placed pieces and the tray; load() checks the form of the file and finds
 * or rebuilds the level. isValid() compares the pieces with the level's picture, which may not be
 * attached yet after load(), so it is a separate step for after the picture has loaded. A new save
 * replaces the old one, as all of them use the same path.
 */
#include "game/play/PlayProgress.h"

#include "game/base/JsonOpt.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/model/LevelDataSourceType.h"
#include "game/play/GameScene.h"
#include "game/play/Shape.h"
#include "game/play/ShapeDrawer.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <nlohmann/json.hpp>

#include <set>
#include <utility>

namespace game {
namespace {

// load() refuses a file with any other number, so raise it when the layout of the file changes.
constexpr int kVersion = 1;

std::string filePath() {
    return eng::FileUtils::getInstance().getWritablePath() + PlayProgress::kFileName;
}

// The level the save names: the packaged one of that id, the listed one of that id, or the saved record.
LevelData* findLevel(const nlohmann::json& saved) {
    int type = -1;
    int32_t id = 0;
    opt(saved, "source", type);
    opt(saved, "id", id);
    const auto sourceType = LevelDataSourceType(type);
    if (sourceType == LevelDataSourceType::Builtin) {
        BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
        for (const auto& level : builtin ? builtin->getLevels() : std::vector<eng::RefPtr<LevelData>>{})
            if (level->id == id)
                return level.get();
        return nullptr;
    }
    if (!saved.contains("level") || !saved["level"].is_object())
        return nullptr;
    if (id != 0)
        if (LevelDataSource* source = LevelManager::getInstance().getDataSource(sourceType))
            if (LevelData* listed = source->findById(id)) {
                // A listed level that already has its picture is left alone; the saved record only
                // fills in one that lacks it.
                if (!listed->data)
                    listed->readJson(saved["level"]);
                return listed;
            }
    // Reached with id 0, or when the list is not there or no longer holds the level: the record
    // alone is enough to rebuild it.
    LevelData* level = LevelData::create(id);
    level->readJson(saved["level"]);
    return level;
}

} // namespace

void PlayProgress::save(const GameScene* scene) {
    LevelData* level = scene ? scene->getLevel() : nullptr;
    // Returning here leaves an earlier save untouched; forgetting it is the work of clear().
    if (!level || level->isTestPlay || scene->isGameOver())
        return;
    nlohmann::json saved = {{"version", kVersion},
                            {"source", int(level->getSourceType())},
                            {"id", level->id},
                            {"time", scene->getFinishTime()}};
    // A packaged level is found again by its id. Any other may have left its list by then, so its
    // whole record goes into the file.
    if (!level->isBuiltin())
        saved["level"] = level->toJson(true);
    nlohmann::json board = nlohmann::json::array();
    // Only shapes that lie in the pieces layer count as placed. Piece 2 at column 3, row 4 is
    // written as [2, 3, 4]; the tray keeps just the tags, in the drawer's order.
    for (const auto& shape : scene->getAllShapes())
        if (shape->getParent() == scene->getPiecesLayer())
            board.push_back({shape->getTag(), shape->getLocation().x, shape->getLocation().y});
    nlohmann::json tray = nlohmann::json::array();
    for (const Shape* shape : scene->getDrawer()->getShapes())
        tray.push_back(shape->getTag());
    saved["board"] = std::move(board);
    saved["tray"] = std::move(tray);
    if (!eng::FileUtils::getInstance().writeText(filePath(), saved.dump()))
        eng::logWarning("WARNING: cannot save the puzzle in progress");
}

std::optional<PlayProgress::State> PlayProgress::load() {
    std::optional<std::string> text = eng::FileUtils::getInstance().readText(filePath());
    if (!text)
        return std::nullopt;
    // With exceptions off, broken text gives a discarded value, which fails the is_object() test
    // below instead of throwing.
    nlohmann::json saved = nlohmann::json::parse(*text, nullptr, false);
    int version = 0;
    if (!saved.is_object() || !opt(saved, "version", version) || version != kVersion)
        return std::nullopt;
    State state;
    state.level = findLevel(saved);
    if (!state.level)
        return std::nullopt;
    opt(saved, "time", state.time);
    if (saved.contains("board") && saved["board"].is_array())
        for (const auto& entry : saved["board"]) {
            // One malformed entry rejects the whole save, since a board with a piece left out
            // could not be completed. A missing list is read as empty and left for isValid() to
            // judge.
            if (!entry.is_array() || entry.size() != 3 || !entry[0].is_number_integer() ||
                !entry[1].is_number_integer() || !entry[2].is_number_integer())
                return std::nullopt;
            state.board.push_back({entry[0].get<int>(), entry[1].get<int>(), entry[2].get<int>()});
        }
    if (saved.contains("tray") && saved["tray"].is_array())
        for (const auto& entry : saved["tray"]) {
            if (!entry.is_number_integer())
                return std::nullopt;
            state.tray.push_back(entry.get<int>());
        }
    return state;
}

bool PlayProgress::isValid(const State& state) {
    if (!state.level || !state.level->data)
        return false;
    const std::vector<ShapeData>& pieces = state.level->getShapes();
    // `seen` is shared by the board and the tray, so a piece in both, or twice in one, is refused.
    // `cells` holds the grid cells taken: a block at (1, 0) of a piece placed at (3, 4) takes (4,
    // 4), and a second block there is refused.
    std::set<int> seen;
    std::set<std::pair<int, int>> cells;
    for (const PlacedPiece& placed : state.board) {
        if (placed.piece < 0 || size_t(placed.piece) >= pieces.size() || !seen.insert(placed.piece).second)
            return false;
        // Cells are signed bytes: a place far off the grid is no place.
        if (placed.x < -100 || placed.x > 100 || placed.y < -100 || placed.y > 100)
            return false;
        for (const BlockData& block : pieces[size_t(placed.piece)].blocks)
            if (!cells.emplace(placed.x + block.x, placed.y + block.y).second)
                return false;
    }
    for (int piece : state.tray)
        if (piece < 0 || size_t(piece) >= pieces.size() || !seen.insert(piece).second)
            return false;
    // `seen` holds only distinct, existing indices, so equal counts mean that no piece is missing:
    // of 5 pieces, 3 on the board need exactly the other 2 in the tray.
    return seen.size() == pieces.size();
}

bool PlayProgress::hasSaved() {
    return eng::FileUtils::getInstance().isFileExist(filePath());
}

void PlayProgress::clear() {
    // Makes the call harmless when nothing is saved, so callers need not ask first.
    if (hasSaved())
        eng::FileUtils::getInstance().remove(filePath());
}

} // namespace game
