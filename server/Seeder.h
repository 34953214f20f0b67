#pragma once

#include "server/Database.h"

#include <string>

namespace server {

// Fills a new server with the official account's content from a folder:
//   <dir>/gallery/*.json   levels of the public lists (popular, recent, the official author's page)
//   <dir>/daily/*.json     the daily pool, kept out of the lists
// Each file holds a level record ({"name", "data": picture}), a bare picture ({"name", "speed",
// "shapes"}) or an array of either. A folder holding levels.json (the level compiler's --json-out) is
// read from that file alone. Files are taken in name order, levels in file order; the last gallery
// level is the newest. Seeding happens once per database: levels deleted later
// do not come back.
class Seeder {
public:
    struct Report {
        int gallery = 0;
        int daily = 0;
        int skipped = 0;
        bool alreadySeeded = false;
    };

    static bool seed(Database& db, const std::string& dir, int64_t now, Report& report, std::string& error);
};

} // namespace server
