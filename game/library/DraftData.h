#pragma once

namespace game {

// The editor's one unfinished drawing, kept in "draft.json" in the writable directory.
class DraftData {
public:
    static constexpr const char* kFileName = "draft.json";

    // Deletes the draft (after its level was published); true when there is none afterwards.
    static bool clear();
};

} // namespace game
