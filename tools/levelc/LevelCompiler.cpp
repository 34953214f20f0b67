/*
 * Compiles a directory of levels and one of big puzzles into memory and writes the results in
 * several forms. The compile methods must run first: they fill the member lists that the write
 * methods only read. Sources pass through reading, a check for duplicate ids and building, and a
 * bad file is reported and skipped so that one run shows as many errors as possible. Level order
 * comes from index.txt and decides the sections, while big puzzles are ordered by id. Each write
 * method returns false after reporting its failure to the diagnostics.
 */
#include "tools/levelc/LevelCompiler.h"

#include "tools/levelc/ArchiveWriter.h"
#include "tools/levelc/BigBuilder.h"
#include "tools/levelc/ContactSheet.h"
#include "tools/levelc/LevelBuilder.h"
#include "tools/levelc/LevelStats.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace levelc {

namespace fs = std::filesystem;

namespace {

bool readText(const std::string& path, std::string& text) {
    // Binary mode keeps the bytes as they are, so a carriage return can remain at a line's end;
    // trim removes it from index lines.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

std::vector<std::string> filesWithExtension(const std::string& dir, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code code;
    // With the error code, a directory that cannot be opened yields an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, code))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting keeps the messages stable, and also decides which of
    // two big puzzles with the same id counts as the first.
    std::sort(names.begin(), names.end());
    return names;
}

std::string trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    // A non-blank character exists here, so the search from the end succeeds: "  a.lvl\r" has
    // begin 2 and last 6, which gives length 5.
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A comment "# Section N: NAME" names the section that the following levels fill.
void readSectionName(const std::string& comment, size_t section, std::vector<std::string>& names) {
    static const std::string kPrefix = "# Section ";
    const size_t colon = comment.find(':');
    // Other comments are passed over silently. The first colon ends the prefix, so a name may
    // contain further colons.
    if (comment.compare(0, kPrefix.size(), kPrefix) != 0 || colon == std::string::npos)
        return;
    // Sections skipped so far get empty names. A second name for the same section replaces the
    // first.
    if (names.size() <= section)
        names.resize(section + 1);
    names[section] = trim(comment.substr(colon + 1));
}

// An animation that changes only a few cells looks like a still picture on the board.
void warnAboutStillAnimation(const CompiledLevel& level, Diagnostics& d) {
    const LevelStats stats = LevelStats::of(*level.picture);
    if (stats.movesVisibly())
        return;
    // frames[1] exists only from two frames up, so movesVisibly() has to be true for a still
    // level.
    d.warning(level.source.file, level.source.frames[1].line,
              "the frames change " + std::to_string(stats.changedCells) + " of " +
                  std::to_string(stats.cells) + " cells (" + std::to_string(stats.changedPercent()) +
                  " %); an animation needs " + std::to_string(int(LevelStats::kMinChangedShare * 100)) +
                  " % to read as motion");
}

} // namespace

nlohmann::json LevelCompiler::indexRecord(const CompiledLevel& level) {
    // Both the archive index and levels.json are built from this record, so a change here reaches
    // both.
    return {{"id", level.source.id}, {"name", level.source.name}};
}

bool LevelCompiler::compileLevels(const std::string& dir, Diagnostics& d) {
    levelDir_ = dir;
    levels_.clear();
    sectionNames_.clear();
    const std::string indexPath = (fs::path(dir) / "index.txt").string();
    std::string indexText;
    if (!readText(indexPath, indexText)) {
        d.error(indexPath, 0, "cannot read the level index");
        return false;
    }
    std::map<std::string, int> listed; // file name -> index line
    std::map<int, std::string> ids;    // id -> file that has it
    std::istringstream lines(indexText);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::string name = trim(line);
        if (name.empty())
            continue;
        if (name[0] == '#') {
            // The number in the comment is not used; the count of levels accepted so far picks the
            // section. After six levels, 6 / 6 = 1 names the second row.
            readSectionName(name, levels_.size() / kSectionSize, sectionNames_);
            continue;
        }
        if (name.find('/') != std::string::npos || fs::path(name).extension() != ".lvl") {
            d.error(indexPath, lineNumber, "\"" + name + "\" is not a level file name (NAME.lvl)");
            continue;
        }
        if (listed.count(name)) {
            d.error(indexPath, lineNumber,
                    name + " is already listed on line " + std::to_string(listed[name]));
            continue;
        }
        // Recorded before the file is read, so a level that fails later is not also reported as
        // missing from the index.
        listed[name] = lineNumber;
        const std::string path = (fs::path(dir) / name).string();
        std::string text;
        if (!readText(path, text)) {
            d.error(indexPath, lineNumber, "no level file " + name);
            continue;
        }
        CompiledLevel level;
        if (!LevelSource::read(path, text, level.source, d))
            continue;
        // emplace leaves an existing entry alone, so `it` points to the file that took the id
        // first. The id stays taken even if that level then fails to build.
        const auto [it, fresh] = ids.emplace(level.source.id, path);
        if (!fresh) {
            d.error(path, level.source.idLine,
                    "id " + std::to_string(level.source.id) + " is already the id of " + it->second);
            continue;
        }
        level.picture = LevelBuilder::build(level.source, d);
        if (!level.picture)
            continue;
        warnAboutStillAnimation(level, d);
        levels_.push_back(std::move(level));
    }
    // Catches level files that were added to the directory but forgotten in the index.
    for (const std::string& name : filesWithExtension(dir, ".lvl"))
        if (!listed.count(name))
            d.error((fs::path(dir) / name).string(), 0, "the level is not listed in index.txt");
    if (listed.empty())
        d.error(indexPath, 0, "the index lists no levels");
    // Errors already in the diagnostics before this call also make it return false.
    return !d.hasErrors();
}

bool LevelCompiler::compileBigPuzzles(const std::string& dir, Diagnostics& d) {
    bigPuzzles_.clear();
    std::map<int, std::string> ids;
    for (const std::string& name : filesWithExtension(dir, ".big")) {
        const std::string path = (fs::path(dir) / name).string();
        std::string text;
        if (!readText(path, text)) {
            d.error(path, 0, "cannot read the file");
            continue;
        }
        CompiledBig big;
        if (!BigSource::read(path, text, big.source, d))
            continue;
        const auto [it, fresh] = ids.emplace(big.source.id, path);
        if (!fresh) {
            d.error(path, big.source.idLine,
                    "id " + std::to_string(big.source.id) + " is already the id of " + it->second);
            continue;
        }
        std::optional<nlohmann::json> object = BigBuilder::build(big.source, d);
        if (!object)
            continue;
        big.object = std::move(*object);
        bigPuzzles_.push_back(std::move(big));
    }
    // An id counts as present once its file has been read, even if building failed. A file that
    // cannot be read gives its own error and, unless another file has the id, this one too.
    for (int id = 1; id <= kBigPuzzleCount; ++id)
        if (!ids.count(id))
            d.error(dir, 0, "no big puzzle with id " + std::to_string(id));
    // File names sort as text, which would put "10.big" before "2.big", so the final order is set
    // by id.
    std::sort(bigPuzzles_.begin(), bigPuzzles_.end(),
              [](const CompiledBig& a, const CompiledBig& b) { return a.source.id < b.source.id; });
    return !d.hasErrors();
}

bool LevelCompiler::writeArchive(const std::string& path, Diagnostics& d) const {
    // Only full sections are accepted: 12 levels pass, while 13 leave 13 % 6 = 1 and are refused
    // before anything is written.
    if (levels_.size() % kSectionSize != 0) {
        d.error((fs::path(levelDir_) / "index.txt").string(), 0,
                "the index lists " + std::to_string(levels_.size()) +
                    " levels; the gallery shows whole sections of six");
        return false;
    }
    ArchiveWriter archive;
    nlohmann::json index = nlohmann::json::array();
    for (const CompiledLevel& level : levels_)
        index.push_back(indexRecord(level));
    // The index lists id and name in gallery order, and each picture is stored under its id as
    // text, so the level with id 12 is the entry "12".
    archive.add("index", nlohmann::json::to_msgpack(index));
    for (const CompiledLevel& level : levels_)
        archive.add(std::to_string(level.source.id), level.picture->toMsgPack());
    std::string error;
    if (!archive.write(path, error)) {
        d.error(path, 0, error);
        return false;
    }
    return true;
}

bool LevelCompiler::writeBigFiles(const std::string& dir, Diagnostics& d) const {
    for (const CompiledBig& big : bigPuzzles_) {
        const std::string path = (fs::path(dir) / (std::to_string(big.source.id) + ".dat")).string();
        std::string error;
        // The first failure ends the loop; files written before it stay in place.
        if (!writeFileAtomically(path, nlohmann::json::to_msgpack(big.object), error)) {
            d.error(path, 0, error);
            return false;
        }
    }
    return true;
}

bool LevelCompiler::writeJson(const std::string& dir, Diagnostics& d) const {
    nlohmann::json records = nlohmann::json::array();
    std::string error;
    for (const CompiledLevel& level : levels_) {
        nlohmann::json record = indexRecord(level);
        // levels.json gets id, name and picture together, while the level's own file holds only
        // the picture.
        record["data"] = level.picture->toJson();
        records.push_back(record);
        const std::string path = (fs::path(dir) / (std::to_string(level.source.id) + ".json")).string();
        if (!writeFileAtomically(path, bytesOf(level.picture->toJson().dump() + "\n"), error)) {
            d.error(path, 0, error);
            return false;
        }
    }
    const std::string path = (fs::path(dir) / "levels.json").string();
    if (!writeFileAtomically(path, bytesOf(records.dump() + "\n"), error)) {
        d.error(path, 0, error);
        return false;
    }
    return true;
}

bool LevelCompiler::writeReport(const std::string& path, Diagnostics& d) const {
    // An empty list is never passed to a report function, so compiling only one kind of puzzle
    // gives a report of that kind alone.
    std::string report = levels_.empty() ? std::string() : levelReport(levels_, kSectionSize, sectionNames_);
    if (!bigPuzzles_.empty())
        report += (report.empty() ? "" : "\n") + bigPuzzleReport(bigPuzzles_);
    // A path of "-" prints to standard output and creates no file.
    if (path == "-") {
        std::fputs(report.c_str(), stdout);
        return true;
    }
    std::string error;
    if (!writeFileAtomically(path, bytesOf(report), error)) {
        d.error(path, 0, error);
        return false;
    }
    return true;
}

bool LevelCompiler::writeChart(const std::string& path, const std::string& fontPath, Diagnostics& d) const {
    std::string error;
    if (!drawLevelChart(levels_, kSectionSize, fontPath, path, error)) {
        d.error(path, 0, error);
        return false;
    }
    return true;
}

bool LevelCompiler::writeBigSheet(const std::string& path, const std::string& fontPath,
                                  Diagnostics& d) const {
    std::string error;
    // Any failure, including a font that does not load, is reported under the path of the image.
    if (!ContactSheet::drawBigPuzzles(bigPuzzles_, fontPath, path, error)) {
        d.error(path, 0, error);
        return false;
    }
    return true;
}

bool LevelCompiler::writeContactSheet(const std::string& path, const std::string& fontPath,
                                      Diagnostics& d) const {
    std::string error;
    // Levels, names and big puzzles are passed as they stand; a list left empty by a run without
    // that kind simply adds no tiles.
    if (!ContactSheet::draw(levels_, sectionNames_, bigPuzzles_, fontPath, path, error)) {
        d.error(path, 0, error);
        return false;
    }
    return true;
}

} // namespace levelc
