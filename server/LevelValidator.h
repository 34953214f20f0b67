#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace server {

// Checks an uploaded level ({"name", "data": {"name", "speed", "shapes"}}) against what the game's
// editor can make, and produces the picture in the form the server stores and serves.
class LevelValidator {
public:
    static constexpr int kGridColumns = 16;
    static constexpr int kGridRows = 18;
    static constexpr int kMaxColor = 20;
    static constexpr int kMinPieces = 3;
    static constexpr int kMaxPieceRows = 8;
    static constexpr int kMaxCells = kGridColumns * kGridRows;
    static constexpr size_t kMaxNameLength = 30;
    static constexpr double kDefaultSpeed = 0.5;

    struct Result {
        bool ok = false;
        std::string error;      // short code, e.g. "piece_too_tall"
        std::string message;    // for people
        std::string name;       // trimmed
        nlohmann::json picture; // {"name", "shapes", "speed"}
        int cellCount = 0;
    };

    static Result validate(const nlohmann::json& level);
};

} // namespace server
