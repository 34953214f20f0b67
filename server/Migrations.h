#pragma once

#include "server/Database.h"

namespace server {

// The versioned schema. Each step runs once, in its own transaction, and records its version in
// `schema_version`; a database written by a newer server (a version above the last step) is refused.
class Migrations {
public:
    static int latestVersion();
    // Brings the database up to the latest version (or to `upTo`, when above 0); returns false and
    // fills `error` on failure.
    static bool apply(Database& db, std::string& error, int upTo = 0);
};

} // namespace server
