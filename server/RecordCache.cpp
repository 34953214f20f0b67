/*
 * Keeps built replies in memory for a short time and joins stored level records with a viewer's
 * likes. A slot is served while it is young enough and its generation is the current one. The
 * generation is atomic and the slots are guarded by the mutex; store() compares generations under
 * that mutex, which is what keeps it in step with invalidate().
 */
#include "server/RecordCache.h"

#include <algorithm>

namespace server {

void RecordCache::invalidate() {
    // Raised before the slots are cleared. The other way round, a store() in between could still
    // leave a slot of the old generation behind.
    generation_.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard lock(mutex_);
    slots_.clear();
}

bool RecordCache::fresh(const Slot& slot, uint64_t generation, int64_t nowMs) {
    // An entry built at 5000 is fresh from 5000 to 5999. An earlier time, as after a clock set
    // back, counts as not fresh.
    return slot.generation == generation && nowMs >= slot.builtMs && nowMs - slot.builtMs < kLifetimeMs;
}

RecordCache::EntryPtr RecordCache::find(const std::string& key, int64_t nowMs) const {
    uint64_t current = generation();
    std::lock_guard lock(mutex_);
    auto found = slots_.find(key);
    if (found == slots_.end() || !fresh(found->second, current, nowMs))
        return nullptr;
    // The shared pointer keeps the entry alive for the caller even if its slot is dropped right
    // after.
    return found->second.entry;
}

void RecordCache::store(const std::string& key, EntryPtr entry, uint64_t generation, int64_t builtMs) {
    std::lock_guard lock(mutex_);
    // Checked under the lock that invalidate() clears under: a write committed after `generation` was
    // read either cleared the slots before this or made `generation` old already.
    if (generation != this->generation())
        return;
    auto found = slots_.find(key);
    if (found != slots_.end()) {
        // Two requests built the same reply; the one built later stays.
        if (found->second.builtMs <= builtMs)
            found->second = Slot{std::move(entry), generation, builtMs};
        return;
    }
    // Reached just for a new key, since replacing one does not grow the map. If all 4096 slots are
    // still fresh, everything goes and the new entry starts over alone.
    if (slots_.size() >= kMaxEntries) {
        for (auto it = slots_.begin(); it != slots_.end();) {
            if (fresh(it->second, generation, builtMs))
                ++it;
            else
                it = slots_.erase(it);
        }
        if (slots_.size() >= kMaxEntries)
            slots_.clear();
    }
    slots_.emplace(key, Slot{std::move(entry), generation, builtMs});
}

std::string RecordCache::recordText(const Record& record, bool liked) {
    std::string out;
    out.reserve(record.head.size() + record.tail.size() + 5);
    out += record.head;
    out += liked ? "true" : "false";
    out += record.tail;
    return out;
}

std::string RecordCache::arrayText(const std::vector<Record>& records, const std::unordered_set<int64_t>& liked) {
    size_t size = 2;
    // 6 is room for "false" and a comma, and the 2 above for the brackets.
    for (const Record& r : records)
        size += r.head.size() + r.tail.size() + 6;
    std::string out;
    out.reserve(size);
    out += '[';
    for (const Record& r : records) {
        // Longer than 1 means that a record already follows the '[', so the first one gets no
        // comma.
        if (out.size() > 1)
            out += ',';
        out += r.head;
        out += liked.count(r.likeKey) ? "true" : "false";
        out += r.tail;
    }
    out += ']';
    return out;
}

std::vector<int64_t> RecordCache::likeKeys(const std::vector<Record>& records) {
    std::vector<int64_t> keys;
    keys.reserve(records.size());
    for (const Record& r : records)
        keys.push_back(r.likeKey);
    // unique() drops just neighbouring repeats, hence the sort first: 7, 3, 7 becomes 3, 7.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

} // namespace server
