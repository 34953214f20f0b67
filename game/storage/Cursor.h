#pragma once

#include <string>

struct sqlite3_stmt;

namespace game {

// The rows of one query. The caller loops `while (cursor->next())` and reads the current row's columns by
// index. A cursor whose statement failed to compile holds none: it yields no rows and reads 0 and "".
// Owns its statement and finalises it when destroyed.
class Cursor {
public:
    explicit Cursor(sqlite3_stmt* statement) : statement_(statement) {}
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Steps to the next row; false at the end, on any error, or without a statement.
    bool next();
    // The column of the current row as a 32-bit integer; 0 without a statement.
    int getInt(int column) const;
    // The column of the current row as text; empty without a statement or for NULL.
    std::string getString(int column) const;
    // The number of columns of the result (not of rows); 0 without a statement.
    int getCount() const;

private:
    sqlite3_stmt* statement_;
};

} // namespace game
