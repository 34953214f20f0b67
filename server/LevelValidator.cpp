/*
 * Walks an uploaded level from the outside in and stops at the first rule it breaks, returning a
 * code and a message. While it checks, it builds a fresh picture from the accepted values, so
 * fields it does not know never reach the result. Cells are checked one at a time, then the height
 * and connectedness of each finished piece.
 */
#include "server/LevelValidator.h"

#include "server/TextRules.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace server {
namespace {

using json = nlohmann::json;
using Cell = std::pair<int, int>;

LevelValidator::Result failure(const char* error, std::string message) {
    LevelValidator::Result r;
    r.error = error;
    r.message = std::move(message);
    return r;
}

// The editor groups cells that touch on a side or a corner into one piece.
bool isConnected(const std::vector<Cell>& cells) {
    // Flood fill from the first cell: `rest` holds the cells not reached yet, so anything left at
    // the end is cut off. The list must not be empty, which validate ensures by refusing empty
    // pieces first. For example (0,0), (1,1) and (3,1) fail, since (3,1) is two columns from its
    // nearest neighbour.
    std::set<Cell> rest(cells.begin(), cells.end());
    std::vector<Cell> stack{cells.front()};
    rest.erase(cells.front());
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                auto found = rest.find({x + dx, y + dy});
                if (found != rest.end()) {
                    stack.push_back(*found);
                    // The cell is copied to the stack first, because erasing invalidates `found`.
                    rest.erase(found);
                }
            }
        }
    }
    return rest.empty();
}

} // namespace

LevelValidator::Result LevelValidator::validate(const json& level) {
    if (!level.is_object())
        return failure("bad_level", "the level must be a JSON object");
    const json* data = level.contains("data") ? &level["data"] : nullptr;
    if (!data || !data->is_object())
        return failure("bad_level", "the level needs a \"data\" object");

    // The outer name wins if it is text, then the one inside data; with neither present the name
    // stays empty and is accepted.
    std::string name;
    if (level.contains("name") && level["name"].is_string())
        name = level["name"].get<std::string>();
    else if (data->contains("name") && (*data)["name"].is_string())
        name = (*data)["name"].get<std::string>();
    else if (level.contains("name") || data->contains("name"))
        return failure("bad_name", "the name must be text");
    name = TextRules::trim(name);
    if (TextRules::length(name) > kMaxNameLength)
        return failure("name_too_long", "the name is longer than 30 characters");

    double speed = kDefaultSpeed;
    if (data->contains("speed")) {
        const json& s = (*data)["speed"];
        if (!s.is_number() || !std::isfinite(s.get<double>()) || s.get<double>() <= 0)
            return failure("bad_speed", "the speed must be a positive number of seconds");
        speed = s.get<double>();
    }

    if (!data->contains("shapes") || !(*data)["shapes"].is_array())
        return failure("bad_shapes", "the level needs a \"shapes\" array");
    const json& shapes = (*data)["shapes"];
    if (shapes.size() < static_cast<size_t>(kMinPieces))
        return failure("too_few_pieces", "a level needs at least 3 pieces");

    // Shared by all pieces, so an overlap between two pieces is found as well as a repeat within
    // one.
    std::set<Cell> used;
    json outShapes = json::array();
    int cellCount = 0;
    for (const json& piece : shapes) {
        if (!piece.is_array() || piece.empty())
            return failure("bad_piece", "every piece must be a non-empty array of cells");
        std::vector<Cell> cells;
        json outPiece = json::array();
        // Starting beyond the opposite ends of the grid lets the first cell set both.
        int minY = kGridRows, maxY = -1;
        for (const json& cell : piece) {
            if (!cell.is_array() || cell.size() < 3)
                return failure("bad_cell", "every cell must be [x, y, colour, ...]");
            for (const json& v : cell) {
                if (!v.is_number_integer())
                    return failure("bad_cell", "cell entries must be whole numbers");
            }
            // Kept in 64 bits until the range check, so a huge number cannot wrap into the grid
            // when cut to int.
            int64_t x = cell[0].get<int64_t>(), y = cell[1].get<int64_t>();
            if (x < 0 || x >= kGridColumns || y < 0 || y >= kGridRows)
                return failure("cell_outside_grid", "every cell must lie inside the 16 x 18 grid");
            json outCell = json::array({x, y});
            // A cell may carry several colours: [3, 4, 7, 9] is column 3, row 4 with colours 7 and
            // 9, and each is checked.
            for (size_t i = 2; i < cell.size(); ++i) {
                int64_t c = cell[i].get<int64_t>();
                if (c < 1 || c > kMaxColor)
                    return failure("bad_color", "colours must be 1 to 20");
                outCell.push_back(c);
            }
            if (!used.insert({int(x), int(y)}).second)
                return failure("pieces_overlap", "two cells share a place");
            cells.emplace_back(int(x), int(y));
            minY = std::min(minY, int(y));
            maxY = std::max(maxY, int(y));
            outPiece.push_back(std::move(outCell));
        }
        // Both end rows count: rows 2 to 9 span 8 and pass, 2 to 10 span 9 and fail.
        if (maxY - minY + 1 > kMaxPieceRows)
            return failure("piece_too_tall", "no piece may span more than 8 rows");
        if (!isConnected(cells))
            return failure("piece_not_connected", "the cells of a piece must touch at a side or a corner");
        cellCount += static_cast<int>(cells.size());
        outShapes.push_back(std::move(outPiece));
    }
    if (cellCount > kMaxCells)
        return failure("too_many_cells", "a level has at most 288 cells");

    Result r;
    r.ok = true;
    r.name = name;
    r.cellCount = cellCount;
    r.picture = {{"name", name}, {"speed", speed}, {"shapes", std::move(outShapes)}};
    return r;
}

} // namespace server
