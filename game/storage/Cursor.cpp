/*
 * Wraps a compiled SQLite statement so that its rows can be stepped through and read, with a null
 * statement acting as an empty result.
 */
#include "game/storage/Cursor.h"

#include <sqlite3.h>

namespace game {

Cursor::~Cursor() {
    sqlite3_finalize(statement_); // a no-op on null
}

bool Cursor::next() {
    return statement_ && sqlite3_step(statement_) == SQLITE_ROW;
}

int Cursor::getInt(int column) const {
    return statement_ ? sqlite3_column_int(statement_, column) : 0;
}

std::string Cursor::getString(int column) const {
    if (!statement_)
        return {};
    // The text must be fetched before its byte count, since fetching may convert the value.
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!text)
        return {};
    return std::string(text, size_t(sqlite3_column_bytes(statement_, column)));
}

int Cursor::getCount() const {
    return statement_ ? sqlite3_column_count(statement_) : 0;
}

} // namespace game
