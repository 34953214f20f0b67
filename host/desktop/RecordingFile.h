#pragma once

#include <nlohmann/json.hpp>

#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// A recorded run as JSON lines: a "start" line first, then one line per thing that happened, stamped
// with the frame it happened before (input) or in (replies, completions, analytics), frames never going
// back, and an "end" line when the run ended in order (a run cut short has none).
//
//   {"type":"start","version":1,"wallTime":1767225600.25,"window":[375,667],"frameSize":[750,1334],
//    "flags":{"open":"hot","level":"","demo":false,"server":"","promoServer":""},"dataDir":"bug.jsonl.data"}
//   {"frame":12,"type":"touch","phase":"began","x":375.5,"y":120,"scene":"game::HomeScene"}
//   {"frame":30,"type":"back"}
//   {"frame":30,"type":"key","key":"undo"}          ("redo")
//   {"frame":30,"type":"drop","path":"/home/me/cat.png"}
//   {"frame":31,"type":"text","text":"abc"}          (also "editing", and "textKey" with "key")
//   {"frame":40,"type":"reply","request":0,"method":"POST","url":"…","status":200,"error":"",
//    "headers":[["Content-Type","application/json"]],"body":"…"}   ("body64" for bytes that are not UTF-8)
//   {"frame":40,"type":"async","count":2}            (main-thread completions the frame ran)
//   {"frame":41,"type":"analytics","line":{"call":"event","name":"Hot_click"}}
//   {"type":"end","frames":600}
class RecordingFile {
public:
    struct Start {
        double wallTime = 0.0;
        int windowWidth = 0, windowHeight = 0; // the window's size (0 = headless)
        int frameWidth = 0, frameHeight = 0;   // the director's frame in pixels
        std::string open;                      // --open
        std::string level;                     // --level
        bool demo = false;                     // --demo
        std::string server;                    // --server: the URLs the replies were asked of
        std::string promoServer;               // --promo-server
        std::string dataDir;                   // beside the recording; empty = a fresh directory
        // The analytics lines were recorded, and a replay compares its own with them. A recording of
        // input written by hand says "analytics": false.
        bool analytics = true;
    };

    enum class Kind { kTouch, kBack, kKey, kDrop, kText, kEditing, kTextKey, kReply, kAsync, kAnalytics };

    struct Entry {
        int frame = 0;
        Kind kind = Kind::kTouch;
        std::string phase; // touch: began, moved, ended, cancelled
        float x = 0.f, y = 0.f;
        std::string scene; // touch began: the scene that was running (empty = not recorded)
        std::string text;  // text, editing, drop (the path); textKey, key: the key's name
        // reply
        int request = 0;
        std::string method, url;
        int status = 0;
        std::string error;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // async
        int count = 0;
        // analytics: the line without its time
        nlohmann::json line;
    };

    Start start;
    std::vector<Entry> entries;
    // The "end" line's frame count; nothing for a run cut short.
    std::optional<int> frames;

    // Parses a whole file; nothing, with `error` as "line N: what is wrong", when a line is not JSON,
    // lacks a member or has one of the wrong type, has an unknown type, goes back in frames, or when
    // the start line is missing or repeated.
    static std::optional<RecordingFile> parse(std::istream& in, std::string& error);
    static std::optional<RecordingFile> load(const std::string& path, std::string& error);

    // The frames a replay runs: the end line's count, else one past the last stamped frame.
    int frameCount() const;

    // One line of the file (no newline).
    static std::string startLine(const Start& start);
    static std::string entryLine(const Entry& entry);
    static std::string endLine(int frames);
};

} // namespace desktop
