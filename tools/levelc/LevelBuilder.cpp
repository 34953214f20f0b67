/*
 * Converts a parsed level into the game's picture record. The colours of each filled cell are
 * collected under its board position, then the cells are divided into pieces, either by the
 * level's map or by the cutter, and each piece becomes a shape. An empty piece list means refusal,
 * with the reason already reported. The finished picture goes through checkPicture whichever way
 * the pieces were made.
 */
#include "tools/levelc/LevelBuilder.h"

#include "game/model/MaskGroups.h"
#include "game/model/Palette.h"

#include <map>
#include <set>

namespace levelc {

namespace {

CellColors cellColors(const LevelSource& level) {
    CellColors cells;
    for (int row = 0; row < level.height(); ++row) {
        for (int column = 0; column < level.width(); ++column) {
            // The first frame decides which cells exist; a cell empty there is dropped even if a
            // later frame colours it. Each kept cell gets one colour per frame, in frame order.
            if (level.colorAt(0, column, row) == 0)
                continue;
            std::vector<uint32_t>& colors = cells[LevelBuilder::boardCell(level, column, row)];
            for (int frame = 0; frame < int(level.frames.size()); ++frame)
                colors.push_back(uint32_t(level.colorAt(frame, column, row)));
        }
    }
    return cells;
}

// The grid row of a board cell.
int gridRow(const LevelSource& level, game::IVec2 cell) {
    // Undoes boardCell for y: a level 10 high starts at y = 4, so its top row 0 is at y = 13, and
    // 10 - 1 - (13 - 4) gives 0 again.
    return level.height() - 1 - (cell.y - LevelBuilder::placement(level.width(), level.height()).y);
}

std::vector<Piece> mapPieces(const LevelSource& level, const CellColors& cells, Diagnostics& d) {
    const SourceGrid& map = *level.map;
    std::map<char, uint8_t> numbers; // piece symbol -> mask number, in order of first use
    game::PieceMap masks;
    for (int row = 0; row < map.height(); ++row) {
        for (int column = 0; column < map.width(); ++column) {
            const char symbol = map.rows[row][column];
            if (symbol == '.')
                continue;
            // The size is taken before the insertion, so the first symbol gets 0, the next 1.
            if (!numbers.count(symbol))
                numbers.emplace(symbol, uint8_t(numbers.size()));
            masks[LevelBuilder::boardCell(level, column, row)] = numbers[symbol];
        }
    }
    std::vector<Piece> pieces;
    // Too-tall pieces are all reported before the level is refused, rather than only the first.
    bool ok = true;
    for (game::MaskGroup& group : game::groupMasks(masks)) {
        const int rows = pieceRows(group.cells);
        if (rows > PieceCutter::kMaxRows) {
            const int top = gridRow(level, group.cells.back());
            d.error(level.file, map.lineOf(top),
                    std::string("piece '") +
                        map.rows[top][group.cells.back().x -
                                      LevelBuilder::placement(level.width(), level.height()).x] +
                        "' spans " + std::to_string(rows) + " rows; a piece spans at most 8");
            ok = false;
        }
        // The cells are moved out last, because the message above still reads them.
        pieces.push_back(std::move(group.cells));
    }
    if (ok && int(pieces.size()) < LevelBuilder::kMinPieces) {
        d.error(level.file, map.line,
                "the map has " + std::to_string(pieces.size()) + " pieces; a level has at least 3");
        ok = false;
    }
    if (!ok)
        return {};
    // Lookalikes only cause a warning, and the pieces are still returned. Indexes count from 0,
    // the message from 1.
    for (auto [i, j] : findAlikePieces(pieces, cells)) {
        const Piece& second = pieces[j];
        d.warning(level.file, map.lineOf(gridRow(level, second.front())),
                  "pieces " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                      " look alike; players cannot tell them apart");
    }
    return pieces;
}

} // namespace

game::IVec2 LevelBuilder::placement(int width, int height) {
    // Integer division puts an odd spare column on the right and an odd spare row on top: a
    // picture 11 wide on 16 columns gets 2 free on the left and 3 on the right.
    return {(LevelSource::kBoardWidth - width) / 2, (LevelSource::kBoardHeight - height) / 2};
}

game::IVec2 LevelBuilder::boardCell(const LevelSource& level, int column, int row) {
    const game::IVec2 origin = placement(level.width(), level.height());
    return {origin.x + column, origin.y + level.height() - 1 - row};
}

eng::RefPtr<game::LevelDataInternal> LevelBuilder::build(const LevelSource& level, Diagnostics& d) {
    const CellColors cells = cellColors(level);
    std::vector<Piece> pieces;
    if (level.map) {
        pieces = mapPieces(level, cells, d);
    } else {
        std::string whyNot;
        pieces = PieceCutter::cut(cells, level.pieceCount, level.cutSeed(), whyNot);
        if (pieces.empty())
            d.error(level.file, level.piecesLine, whyNot);
    }
    if (pieces.empty())
        return nullptr;

    eng::RefPtr<game::LevelDataInternal> picture = game::LevelDataInternal::create();
    picture->name = level.name;
    picture->speed = level.speed;
    for (const Piece& piece : pieces) {
        game::ShapeData& shape = picture->addShape();
        for (game::IVec2 cell : piece) {
            game::BlockData block;
            block.x = cell.x;
            block.y = cell.y;
            // at() throws for a cell that has no colours, so a map may mark only cells filled in
            // the first frame.
            for (uint32_t color : cells.at(cell))
                block.colors.push_back(uint8_t(color));
            shape.blocks.push_back(std::move(block));
        }
        // From here on a board cell is the block's position plus the shape's offset, as
        // checkPicture computes it.
        shape.normalize();
    }
    for (const std::string& problem : checkPicture(*picture))
        d.error(level.file, 0, problem);
    // The diagnostics span the whole run, so an error from an earlier file also makes this return
    // null, after this level's own problems have been reported.
    if (d.hasErrors())
        return nullptr;
    return picture;
}

std::vector<std::string> checkPicture(const game::LevelDataInternal& picture) {
    std::vector<std::string> problems;
    if (picture.shapes.size() < size_t(LevelBuilder::kMinPieces))
        problems.push_back("fewer than 3 pieces");
    std::set<game::IVec2> seen;
    for (size_t i = 0; i < picture.shapes.size(); ++i) {
        const game::ShapeData& shape = picture.shapes[i];
        const std::string which = "piece " + std::to_string(i + 1);
        if (shape.blocks.empty())
            problems.push_back(which + " has no cells");
        if (shape.getBounds().h > PieceCutter::kMaxRows)
            problems.push_back(which + " spans more than 8 rows");
        for (const game::BlockData& block : shape.blocks) {
            const game::IVec2 cell = block.position() + shape.offset;
            if (cell.x < 0 || cell.y < 0 || cell.x >= LevelSource::kBoardWidth ||
                cell.y >= LevelSource::kBoardHeight)
                problems.push_back(which + " has a cell off the board");
            // A cell listed twice within one piece is reported here too. Problems are added per
            // cell, so one piece can produce the same line several times.
            if (!seen.insert(cell).second)
                problems.push_back(which + " overlaps another piece");
            if (block.colors.empty())
                problems.push_back(which + " has a cell without colours");
            for (uint8_t color : block.colors)
                if (color < 1 || color > game::kMaxColor)
                    problems.push_back(which + " has a colour outside 1..20");
        }
    }
    return problems;
}

} // namespace levelc
