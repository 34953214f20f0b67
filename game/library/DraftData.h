#pragma once

#include <nlohmann/json.hpp>

namespace game {

// The editor's one unfinished drawing, kept in "draft.json" in the writable directory as one JSON
// object without indentation: {"blocks": [[x, y, c0, c1, ...], ...], "masks": [[x, y, mask], ...]}, a key
// left out when its list is empty, so an empty canvas is the literal null. Main thread.
class DraftData {
public:
    static constexpr const char* kFileName = "draft.json";
    // Where a draft that could not be read is kept (replacing an older one) instead of being overwritten.
    static constexpr const char* kBadFileName = "draft.json.bad";

    // Serialises `draft` now and writes the text on the file task pool, atomically; the completion is
    // ignored (a failed write is logged by the file layer and leaves the old file).
    static void save(const nlohmann::json& draft);
    // Fills `draft` and returns true when the file exists and holds a draft: null, or an object whose
    // "blocks" and "masks" (when present) are arrays. A file that exists but is empty, does not parse or
    // holds anything else is renamed to kBadFileName with a line in the log, and false is returned; a
    // missing file returns false quietly.
    static bool load(nlohmann::json& draft);
    // Deletes the draft (after its level was published); true when there is none afterwards.
    static bool clear();
};

} // namespace game
