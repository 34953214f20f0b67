#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace server {

// Public replies kept for a short while, so that the replies read most (the public lists, one level's
// record, a level's average time) are built from the database at most about once a second instead of on
// every request.
//
// What is kept is the same for every viewer; a level record's "liked" value, the viewer's own, is left
// out and read per request. Counts in what is kept (likes, comments, an author's followers, finishes and
// averages) may lag behind the database by up to kLifetimeMs. A write that changes which levels the
// lists hold or what their records show otherwise (publishing, updating, deleting, a level going to review
// and back, an administrator's order or move, a player's new name) calls invalidate() once it has
// committed: nothing kept before it is served after it.
//
// A request reads generation() before its transaction begins and stores what it built under that
// generation; what was stored under an older generation than the current one is never served. So a
// request whose snapshot may predate a committed write never leaves its rows behind for later ones.
class RecordCache {
public:
    static constexpr int64_t kLifetimeMs = 1000;
    static constexpr size_t kMaxEntries = 4096;

    // A level record's text split around its "liked" value.
    struct Record {
        int64_t likeKey = 0; // the level whose like the viewer's "liked" tells of
        std::string head;    // "{...,\"liked\":"
        std::string tail;    // ",...}"
    };
    struct Entry {
        std::vector<Record> records; // a list's records in order, or one level's record
        std::string text;            // a whole reply that has no viewer's part
    };
    using EntryPtr = std::shared_ptr<const Entry>;

    uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    void invalidate();

    // What was stored under `key` less than kLifetimeMs before `nowMs` and under the current generation;
    // null otherwise.
    EntryPtr find(const std::string& key, int64_t nowMs) const;
    // Keeps `entry`, built from a transaction begun after `generation` was read at `builtMs`. Past
    // kMaxEntries, expired entries are dropped first, then everything.
    void store(const std::string& key, EntryPtr entry, uint64_t generation, int64_t builtMs);

    // The records joined into a JSON array, "liked" true for the levels in `liked`.
    static std::string arrayText(const std::vector<Record>& records, const std::unordered_set<int64_t>& liked);
    static std::string recordText(const Record& record, bool liked);
    // The distinct like keys of the records, sorted.
    static std::vector<int64_t> likeKeys(const std::vector<Record>& records);

private:
    struct Slot {
        EntryPtr entry;
        uint64_t generation = 0;
        int64_t builtMs = 0;
    };
    static bool fresh(const Slot& slot, uint64_t generation, int64_t nowMs);

    std::atomic<uint64_t> generation_{1};
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Slot> slots_;
};

} // namespace server
