/*
 * Converts between a recorded run and its JSON lines. parse() goes through the text line by line,
 * has readStart() fill the start data and readEntry() each entry, and stops at the first problem
 * with a message that carries the line number; load() puts the file's path before it. startLine(),
 * entryLine() and endLine() each write one line of the same format, and their caller sees to the
 * order and the newlines. The member names stand separately in the reading and the writing code,
 * so a renamed member has to change in both.
 */
#include "host/desktop/RecordingFile.h"

#include "host/desktop/GameInput.h"

#include "engine/base/JsonRead.h"
#include "engine/util/Plist.h"
#include "engine/util/Utf8.h"

#include <fstream>

namespace desktop {
namespace {

using Kind = RecordingFile::Kind;

// Used both ways: kindName() writes the name and parse() looks it up. A Kind without a row would
// be written with an empty type, which parse() refuses.
const std::pair<Kind, const char*> kKindNames[] = {
    {Kind::kTouch, "touch"},        {Kind::kBack, "back"},   {Kind::kKey, "key"},
    {Kind::kDrop, "drop"},          {Kind::kText, "text"},   {Kind::kEditing, "editing"},
    {Kind::kTextKey, "textKey"},    {Kind::kReply, "reply"}, {Kind::kAsync, "async"},
    {Kind::kAnalytics, "analytics"}};

const char* kindName(Kind kind) {
    for (auto [k, name] : kKindNames)
        if (k == kind)
            return name;
    return "";
}

// Takes three bytes as 24 bits and writes them as four 6-bit indexes into the alphabet; a shorter
// rest is padded with "=". The single byte "M" (77) gives the indexes 19 and 16, so "TQ==".
std::string encodeBase64(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended where
        // char is signed, which would set bits that belong to the other bytes.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint32_t(uint8_t(bytes[i + 2]));
        for (int shift : {18, 12, 6, 0})
            out += alphabet[(v >> shift) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Reads one line's members, stopping at the first problem.
class LineReader {
public:
    // Keeps a reference, so the JSON has to outlive the reader.
    explicit LineReader(const nlohmann::json& json) : json_(json) {}

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // Returns true only when `out` was set. After a first problem later calls do nothing, so
    // callers can read member after member and check ok() once at the end. An absent optional
    // member leaves `out` as it was and is no problem.
    template <typename T>
    bool read(const char* name, T& out, bool required = true) {
        if (!ok())
            return false;
        auto it = json_.find(name);
        if (it == json_.end()) {
            if (required)
                problem_ = std::string("no \"") + name + "\"";
            return false;
        }
        if (!fits<T>(*it)) {
            problem_ = std::string("\"") + name + "\" has the wrong type";
            return false;
        }
        out = it->get<T>();
        return true;
    }
    // The first problem stands; a later one does not replace it.
    void fail(std::string problem) {
        if (ok())
            problem_ = std::move(problem);
    }

private:
    // bool has a branch ahead of the integral one because std::is_integral_v<bool> is true, and
    // that branch would demand a number. A floating-point member also takes an integer, so "y":120
    // is read as 120.0, while an integer member refuses 120.0.
    template <typename T>
    static bool fits(const nlohmann::json& value) {
        if constexpr (std::is_same_v<T, std::string>)
            return value.is_string();
        else if constexpr (std::is_same_v<T, bool>)
            return value.is_boolean();
        else if constexpr (std::is_integral_v<T>)
            return value.is_number_integer();
        else if constexpr (std::is_floating_point_v<T>)
            return value.is_number();
        else
            return true;
    }

    const nlohmann::json& json_;
    std::string problem_;
};

// An absent member is no problem and leaves the sizes as they were, 0 in a new Start. Zero is
// accepted, since it stands for a headless window; a negative number or an array of another length
// is not.
bool readSize(LineReader& reader, const nlohmann::json& json, const char* name, int& width, int& height) {
    auto it = json.find(name);
    if (it == json.end())
        return true;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
        !(*it)[1].is_number_integer() || (*it)[0].get<int>() < 0 || (*it)[1].get<int>() < 0) {
        reader.fail(std::string("\"") + name + "\" is not [width, height]");
        return false;
    }
    width = (*it)[0].get<int>();
    height = (*it)[1].get<int>();
    return true;
}

bool readStart(const nlohmann::json& json, RecordingFile::Start& start, std::string& problem) {
    LineReader reader(json);
    int version = 0;
    reader.read("version", version);
    if (reader.ok() && version != 1)
        reader.fail("version " + std::to_string(version) + " is not one this build plays");
    reader.read("wallTime", start.wallTime);
    readSize(reader, json, "window", start.windowWidth, start.windowHeight);
    readSize(reader, json, "frameSize", start.frameWidth, start.frameHeight);
    reader.read("dataDir", start.dataDir, false);
    reader.read("analytics", start.analytics, false);
    if (auto flags = json.find("flags"); reader.ok() && flags != json.end()) {
        if (!flags->is_object()) {
            reader.fail("\"flags\" is not an object");
        } else {
            // A reader looks names up in one object only, so the nested flags get their own, and
            // its problem is passed on with the prefix "flags: ".
            LineReader flagReader(*flags);
            flagReader.read("open", start.open, false);
            flagReader.read("level", start.level, false);
            flagReader.read("demo", start.demo, false);
            flagReader.read("server", start.server, false);
            flagReader.read("promoServer", start.promoServer, false);
            if (!flagReader.ok())
                reader.fail("flags: " + flagReader.problem());
        }
    }
    problem = reader.problem();
    return reader.ok();
}

bool readEntry(const nlohmann::json& json, Kind kind, RecordingFile::Entry& entry, std::string& problem) {
    LineReader reader(json);
    entry.kind = kind;
    switch (kind) {
    case Kind::kTouch:
        reader.read("phase", entry.phase);
        if (reader.ok() && entry.phase != "began" && entry.phase != "moved" && entry.phase != "ended" &&
            entry.phase != "cancelled")
            reader.fail("unknown touch phase '" + entry.phase + "'");
        // A cancelled touch has no position: entryLine() leaves x and y out, and
        // GameInput::touch() does not use them.
        if (entry.phase != "cancelled") {
            reader.read("x", entry.x);
            reader.read("y", entry.y);
        }
        reader.read("scene", entry.scene, false);
        break;
    case Kind::kBack:
        break;
    case Kind::kText:
    case Kind::kEditing:
        reader.read("text", entry.text);
        break;
    case Kind::kTextKey:
        reader.read("key", entry.text);
        break;
    case Kind::kKey:
        reader.read("key", entry.text);
        // Refused here with a line number, since GameInput::key() would only return false for such
        // a name.
        if (reader.ok() && !GameInput::isKeyName(entry.text))
            reader.fail("unknown key '" + entry.text + "'");
        break;
    case Kind::kDrop:
        reader.read("path", entry.text);
        break;
    case Kind::kReply: {
        reader.read("request", entry.request);
        reader.read("method", entry.method);
        reader.read("url", entry.url);
        reader.read("status", entry.status);
        reader.read("error", entry.error, false);
        std::string body64;
        // read() gives false both for an absent "body" and for one of the wrong type. ok() tells
        // the two apart, so "body64" is tried only when "body" is absent; with neither, the body
        // stays empty.
        if (!reader.read("body", entry.body, false) && reader.ok() && reader.read("body64", body64, false)) {
            std::vector<uint8_t> bytes;
            if (!eng::decodeBase64(body64, bytes))
                reader.fail("\"body64\" is not base64");
            entry.body.assign(bytes.begin(), bytes.end());
        }
        if (auto headers = json.find("headers"); reader.ok() && headers != json.end()) {
            bool good = headers->is_array();
            // The conditional yields a temporary, a copy of the headers or an empty array, which
            // the range-for keeps alive. The first item that is not a pair of strings ends the
            // loop and fails the line.
            for (const auto& pair : good ? *headers : nlohmann::json::array()) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    good = false;
                    break;
                }
                entry.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            }
            if (!good)
                reader.fail("\"headers\" is not a list of [name, value]");
        }
        break;
    }
    case Kind::kAsync:
        reader.read("count", entry.count);
        if (reader.ok() && entry.count < 0)
            reader.fail("\"count\" is negative");
        break;
    case Kind::kAnalytics:
        // The object is kept as JSON, with no check of its members.
        if (auto line = json.find("line"); line == json.end() || !line->is_object())
            reader.fail("\"line\" is not an object");
        else
            entry.line = *line;
        break;
    }
    problem = reader.problem();
    return reader.ok();
}

} // namespace

std::optional<RecordingFile> RecordingFile::parse(std::istream& in, std::string& error) {
    RecordingFile file;
    bool started = false;
    bool ended = false;
    // Starting from 0 makes the order check below refuse a negative frame too.
    int lastFrame = 0;
    std::string text;
    // The number rises for blank lines as well, so it matches the line an editor shows.
    for (int number = 1; std::getline(in, text); ++number) {
        // Returns std::nullopt so that a check can set the message and leave parse() in one
        // statement.
        auto fail = [&](const std::string& problem) {
            error = "line " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        };
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        nlohmann::json json = eng::readJson(text);
        if (json.is_discarded() || !json.is_object())
            return fail("not a JSON object (or nested too deeply)");
        auto type = json.find("type");
        if (type == json.end() || !type->is_string())
            return fail("no \"type\"");
        const std::string kind = type->get<std::string>();
        // "start" and "end" are handled before the table lookup because they have no Kind and
        // carry no "frame".
        if (kind == "start") {
            if (started)
                return fail("a second start line");
            std::string problem;
            if (!readStart(json, file.start, problem))
                return fail(problem);
            started = true;
            continue;
        }
        if (!started)
            return fail("the recording does not begin with its start line");
        if (ended)
            return fail("a line after the end line");
        if (kind == "end") {
            auto frames = json.find("frames");
            // The count may equal the last entry's frame but not lie below it: after an entry in
            // frame 41, 41 passes and 40 is refused.
            if (frames == json.end() || !frames->is_number_integer() || frames->get<int>() < lastFrame)
                return fail("\"frames\" is missing or before the last frame");
            file.frames = frames->get<int>();
            ended = true;
            continue;
        }
        Entry entry;
        bool known = false;
        for (auto [k, name] : kKindNames)
            if (kind == name) {
                entry.kind = k;
                known = true;
            }
        if (!known)
            return fail("unknown type '" + kind + "'");
        auto frame = json.find("frame");
        if (frame == json.end() || !frame->is_number_integer())
            return fail("no \"frame\"");
        entry.frame = frame->get<int>();
        // Equal frames are allowed, as several things can happen in one frame; `entries` then
        // keeps them in the order of the file.
        if (entry.frame < lastFrame)
            return fail("frame " + std::to_string(entry.frame) + " comes after frame " +
                        std::to_string(lastFrame));
        lastFrame = entry.frame;
        std::string problem;
        if (!readEntry(json, entry.kind, entry, problem))
            return fail(problem);
        file.entries.push_back(std::move(entry));
    }
    // Reached without a start line only when the input has no lines or just blank ones; the loop
    // has already refused any other beginning.
    if (!started) {
        error = "line 1: the recording does not begin with its start line";
        return std::nullopt;
    }
    return file;
}

std::optional<RecordingFile> RecordingFile::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    auto file = parse(in, error);
    if (!file)
        error = path + ": " + error;
    return file;
}

int RecordingFile::frameCount() const {
    if (frames)
        return *frames;
    // Frames count from 0, so a last entry in frame 41 means 42 frames. Looking at the last entry
    // alone is enough because parse() refuses frames that go back.
    return entries.empty() ? 0 : entries.back().frame + 1;
}

std::string RecordingFile::startLine(const Start& start) {
    // nlohmann::json makes a braced list an object only when each element is a pair that begins
    // with a string. So the two sizes become arrays such as [375,667], while the flags become an
    // object.
    nlohmann::json json = {{"type", "start"},
                           {"version", 1},
                           {"wallTime", start.wallTime},
                           {"window", {start.windowWidth, start.windowHeight}},
                           {"frameSize", {start.frameWidth, start.frameHeight}},
                           {"flags",
                            {{"open", start.open},
                             {"level", start.level},
                             {"demo", start.demo},
                             {"server", start.server},
                             {"promoServer", start.promoServer}}}};
    if (!start.dataDir.empty())
        json["dataDir"] = start.dataDir;
    // Written only when false, since readStart() keeps the default of true for an absent member.
    if (!start.analytics)
        json["analytics"] = false;
    // The indent of -1 keeps the JSON on one line, and a newline inside a string is escaped. The
    // replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RecordingFile::entryLine(const Entry& entry) {
    nlohmann::json json = {{"frame", entry.frame}, {"type", kindName(entry.kind)}};
    switch (entry.kind) {
    case Kind::kTouch:
        json["phase"] = entry.phase;
        if (entry.phase != "cancelled") {
            json["x"] = entry.x;
            json["y"] = entry.y;
        }
        if (!entry.scene.empty())
            json["scene"] = entry.scene;
        break;
    case Kind::kBack:
        break;
    case Kind::kText:
    case Kind::kEditing:
        json["text"] = entry.text;
        break;
    case Kind::kTextKey:
    case Kind::kKey:
        json["key"] = entry.text;
        break;
    case Kind::kDrop:
        json["path"] = entry.text;
        break;
    case Kind::kReply: {
        json["request"] = entry.request;
        json["method"] = entry.method;
        json["url"] = entry.url;
        json["status"] = entry.status;
        json["error"] = entry.error;
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : entry.headers)
            headers.push_back({name, value});
        json["headers"] = std::move(headers);
        // The replace handler below would alter bytes that are not UTF-8. A body that sanitize()
        // changes therefore goes out as base64, from which readEntry() restores the bytes.
        if (eng::utf8::sanitize(entry.body) == entry.body)
            json["body"] = entry.body;
        else
            json["body64"] = encodeBase64(entry.body);
        break;
    }
    case Kind::kAsync:
        json["count"] = entry.count;
        break;
    case Kind::kAnalytics:
        json["line"] = entry.line;
        break;
    }
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RecordingFile::endLine(int frames) {
    // Holds only fixed text and an integer, so invalid UTF-8 cannot occur and dump() needs no
    // error handler.
    return nlohmann::json({{"type", "end"}, {"frames", frames}}).dump();
}

} // namespace desktop
