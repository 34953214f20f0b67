#pragma once

#include "engine/base/RefPtr.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

class GameScene;
class LevelData;

// The puzzle in progress, kept in "resume.json" in the writable directory while it is played, so that a
// puzzle left by closing the window can be offered again on the next launch with its pieces and time.
// Leaving through the quit question or solving the puzzle forgets it. Main thread.
//
// {"version": 1, "source": source type, "id": level id, "level": record with picture (levels that are
// not packaged), "time": seconds played, "board": [[piece, x, y], ...], "tray": [piece, ...]}
class PlayProgress {
public:
    static constexpr const char* kFileName = "resume.json";

    struct PlacedPiece {
        int piece = 0;
        int x = 0;
        int y = 0;
    };
    struct State {
        eng::RefPtr<LevelData> level; // with its source when that list is known here
        float time = 0.f;
        std::vector<PlacedPiece> board;
        std::vector<int> tray;
    };

    // Writes what the scene shows now (nothing for a trial play from the editor or a solved level).
    static void save(const GameScene* scene);
    // The saved puzzle, or nothing when there is none or it does not fit its level any more.
    static std::optional<State> load();
    static bool hasSaved();
    static void clear();

    // Whether the state is a whole, consistent arrangement of the level's pieces: each piece once, on
    // the board or in the tray, no two board pieces on one cell.
    static bool isValid(const State& state);
};

} // namespace game
