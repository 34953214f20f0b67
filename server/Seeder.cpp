/*
 * Reads level files from the gallery and daily folders, validates each record and inserts the good
 * ones under the official account. All files are read before the transaction opens; the seeded
 * check, the inserts and the mark in the meta table then happen inside that one transaction.
 * Unreadable files and refused levels are reported on stderr and counted as skipped, and the rest
 * go on.
 */
#include "server/Seeder.h"

#include "server/LevelStore.h"
#include "server/LevelValidator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace server {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct SeedLevel {
    // Names the source in messages: the file name, plus "#" and a zero-based index when the file
    // holds several levels, as in "levels.json#3".
    std::string origin;
    json record; // {"name", "data"}
};

// A file's levels in upload form: records pass as they are, bare pictures get wrapped.
void collect(const fs::path& file, std::vector<SeedLevel>& out, int& skipped) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions yields a discarded value for bad text. A file that cannot be
    // opened reads as empty text and ends up skipped the same way.
    json value = json::parse(text.str(), nullptr, false);
    if (value.is_discarded()) {
        std::fprintf(stderr, "seed: %s is not JSON; skipped\n", file.string().c_str());
        ++skipped;
        return;
    }
    std::vector<json> items = value.is_array() ? value.get<std::vector<json>>() : std::vector<json>{value};
    for (size_t i = 0; i < items.size(); ++i) {
        json& item = items[i];
        // "shapes" without "data" marks a bare picture. Its own name is used if it is a string,
        // otherwise the file's stem, so spiral.json becomes "spiral".
        if (item.is_object() && item.contains("shapes") && !item.contains("data")) {
            std::string name = item.contains("name") && item["name"].is_string()
                                   ? item["name"].get<std::string>()
                                   : file.stem().string();
            item = json{{"name", name}, {"data", item}};
        }
        out.push_back({file.filename().string() + (items.size() > 1 ? "#" + std::to_string(i) : ""), item});
    }
}

std::vector<SeedLevel> readFolder(const fs::path& dir, int& skipped) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The level compiler's JSON output: levels.json holds every record, the other files repeat the pictures.
    if (fs::is_regular_file(dir / "levels.json", ec)) {
        files.push_back(dir / "levels.json");
    } else if (fs::is_directory(dir, ec)) {
        // A folder that does not exist never gets here and yields an empty list, so either of the
        // two folders may be absent.
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order. Paths compare as text, so "10.json" comes before
    // "2.json".
    std::sort(files.begin(), files.end());
    std::vector<SeedLevel> levels;
    for (const auto& file : files)
        collect(file, levels, skipped);
    return levels;
}

} // namespace

bool Seeder::seed(Database& db, const std::string& dir, int64_t now, Report& report, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "no seed folder at " + dir;
        return false;
    }
    std::vector<SeedLevel> gallery = readFolder(fs::path(dir) / "gallery", report.skipped);
    std::vector<SeedLevel> daily = readFolder(fs::path(dir) / "daily", report.skipped);
    try {
        db.transaction([&](DbConnection& c) {
            // Server processes started together seed one after the other, and only the first one seeds.
            if (c.dialect() == DbDialect::kPostgres)
                c.executeScript("SELECT pg_advisory_xact_lock(727101)");
            // Has to come after the lock: a process that waited for it then sees the mark the
            // first one committed. The return leaves only the lambda, so seed() still reports
            // success, with both counts at 0.
            if (c.queryOne("SELECT value FROM meta WHERE key = ?", {std::string("seeded")})) {
                report.alreadySeeded = true;
                return;
            }
            // Comes before the inserts, which name this account as the author.
            LevelStore::ensureOfficialAccount(c, now);
            auto add = [&](const std::vector<SeedLevel>& levels, int pool, int& count) {
                for (size_t i = 0; i < levels.size(); ++i) {
                    LevelValidator::Result level = LevelValidator::validate(levels[i].record);
                    if (!level.ok) {
                        std::fprintf(stderr, "seed: %s refused (%s: %s)\n", levels[i].origin.c_str(),
                                     level.error.c_str(), level.message.c_str());
                        ++report.skipped;
                        continue;
                    }
                    // One second apart in file order, so "recent" lists the last file first.
                    int64_t created = now - static_cast<int64_t>(levels.size() - i);
                    LevelStore::insert(c, LevelStore::kOfficialUserId, level.name, level.picture, pool,
                                       created);
                    ++count;
                }
            };
            add(gallery, LevelStore::kGallery, report.gallery);
            add(daily, LevelStore::kDailyPool, report.daily);
            // Written in the same transaction as the levels, so the mark and the content are
            // committed together. It is set even if no level was accepted, and later starts then
            // do not seed either.
            c.query("INSERT INTO meta(key, value) VALUES(?, ?)",
                    {std::string("seeded"), std::to_string(report.gallery + report.daily)});
        });
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace server
