#pragma once

#include "tools/levelc/BigSource.h"
#include "tools/levelc/Diagnostics.h"
#include "tools/levelc/LevelSource.h"

#include "engine/base/RefPtr.h"
#include "game/model/LevelDataInternal.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace levelc {

struct CompiledLevel {
    LevelSource source;
    eng::RefPtr<game::LevelDataInternal> picture;
};

struct CompiledBig {
    BigSource source;
    nlohmann::json object; // the content of its packaged file
};

// Reads the level and big-puzzle folders and writes what the game packages:
// - the level archive, a ZIP whose entry "index" is the MessagePack array of level records
//   ({"id", "name"}) in display order and whose entry named by each level's decimal id is its picture
//   in MessagePack;
// - one MessagePack file per big puzzle, named by its id;
// - on request the same levels as JSON, and for review a contact sheet, a table of each level's figures
//   and a chart of them by level position.
// An animated level whose frames change less than LevelStats::kMinChangedShare of its cells is warned
// about: it would look still.
// Nothing is written while any source is refused.
class LevelCompiler {
public:
    static constexpr int kSectionSize = 6;
    static constexpr int kBigPuzzleCount = 7;

    // Reads `dir`/index.txt (level file names in display order, one a line, '#' comments) and every
    // level it lists; a level file the index does not list, or two levels with one id, are refused.
    bool compileLevels(const std::string& dir, Diagnostics& diagnostics);
    // Reads every *.big file of `dir`; the ids 1..7 must each appear exactly once.
    bool compileBigPuzzles(const std::string& dir, Diagnostics& diagnostics);

    bool writeArchive(const std::string& path, Diagnostics& diagnostics) const;
    bool writeBigFiles(const std::string& dir, Diagnostics& diagnostics) const;
    // `dir`/levels.json: the array of level records with their pictures ("data"), in display order; and
    // `dir`/ID.json: each picture alone.
    bool writeJson(const std::string& dir, Diagnostics& diagnostics) const;
    // A table of every level's pieces, cells, frames and changed-cell share ("-" is standard output).
    bool writeReport(const std::string& path, Diagnostics& diagnostics) const;
    // A PNG chart of pieces and cells by level position.
    bool writeChart(const std::string& path, const std::string& fontPath, Diagnostics& diagnostics) const;
    // Every big puzzle at full size, frame by frame, with each slice's figures.
    bool writeBigSheet(const std::string& path, const std::string& fontPath, Diagnostics& diagnostics) const;
    bool writeContactSheet(const std::string& path, const std::string& fontPath,
                           Diagnostics& diagnostics) const;

    const std::vector<CompiledLevel>& levels() const { return levels_; }
    const std::vector<CompiledBig>& bigPuzzles() const { return bigPuzzles_; }
    // The section names the index gives in comments "# Section N: NAME" (empty where it gives none).
    const std::vector<std::string>& sectionNames() const { return sectionNames_; }

    // A level's record as the index lists it.
    static nlohmann::json indexRecord(const CompiledLevel& level);

private:
    std::string levelDir_;
    std::vector<CompiledLevel> levels_;
    std::vector<std::string> sectionNames_;
    std::vector<CompiledBig> bigPuzzles_;
};

} // namespace levelc
