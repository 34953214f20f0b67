/*
 * Pins down the text form of a recorded run: one JSON object per line, with a start line, entries
 * in frame order and an optional end line. The first test writes a whole run with startLine,
 * entryLine and endLine, then parses it and compares the fields. The other two feed handwritten
 * lines through the local parse helper, one for a run that has no end line and one for input that
 * must be refused. A refusal is an empty optional, with the line number and the reason left in
 * error.
 */
#include "host/desktop/RecordingFile.h"

#include <gtest/gtest.h>

#include <sstream>

using desktop::RecordingFile;

namespace {

// The two literals join into a single line with no line break at its end, so callers add their
// own. It leaves out the analytics flag on purpose of the default: ARunCutShortPlaysToItsLastFrame
// expects true for it.
const char* const kStart =
    R"({"type":"start","version":1,"wallTime":1767225600.5,"window":[375,667],"frameSize":[750,1334],)"
    R"("flags":{"open":"hot","level":"","demo":false}})";

// Reads from memory through the stream overload, so no test here needs a file on disk.
std::optional<RecordingFile> parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return RecordingFile::parse(in, error);
}

// {"a":{"a":...{}}} nested `depth` objects deep.
std::string deepObject(int depth) {
    // With depth 2 the loop gives two openings, then comes the empty innermost object, then two
    // closing braces: {"a":{"a":{}}}. The innermost object closes itself, so the number of closing
    // braces added equals depth.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"a":)";
    text += "{}";
    return text + std::string(size_t(depth), '}');
}

} // namespace

TEST(RecordingFile, LinesWrittenReadBackTheSame) {
    RecordingFile::Start start;
    // A quarter of a second has an exact binary form, so a difference after reading back would
    // come from the text, for example from too few digits.
    start.wallTime = 1767225600.25;
    start.windowWidth = 375;
    start.windowHeight = 667;
    start.frameWidth = 750;
    start.frameHeight = 1334;
    start.open = "big:2";
    start.server = "http://127.0.0.1:8080/api/";
    start.dataDir = "bug.jsonl.data";
    // The opposite of what a start line without this flag gives, so reading false back proves that
    // the flag was written.
    start.analytics = false;

    using Kind = RecordingFile::Kind;
    // Frame numbers may repeat but not go down: 4 is used twice and 9 three times below, while a 4
    // after a 5 is refused in the malformed cases.
    std::vector<RecordingFile::Entry> entries(8);
    entries[0].kind = Kind::kTouch;
    entries[0].phase = "began";
    entries[0].x = 12.5f;
    entries[0].y = 1300.f;
    entries[0].scene = "game::HomeScene";
    entries[1].frame = 3;
    entries[1].kind = Kind::kText;
    entries[1].text = "雪 snow";
    entries[2].frame = 4;
    entries[2].kind = Kind::kReply;
    entries[2].request = 2;
    entries[2].method = "POST";
    entries[2].url = "https://api.tessaly.example/api/user/registerNew";
    entries[2].status = 200;
    entries[2].headers = {{"Content-Type", "image/png"}};
    // The length is given because the data holds a zero byte: built from the bare literal, the
    // string would stop after 8 bytes instead of 10.
    entries[2].body = std::string("\x89PNG\r\n\x1a\n\0\xff", 10); // bytes that are not UTF-8
    entries[3].frame = 4;
    entries[3].kind = Kind::kAsync;
    entries[3].count = 3;
    entries[4].frame = 9;
    entries[4].kind = Kind::kAnalytics;
    entries[4].line = {{"call", "onEvent"}, {"name", "Hot_click"}};
    entries[5].frame = 9;
    entries[5].kind = Kind::kTextKey;
    // kText, kTextKey and kKey all keep their value in text, so kind alone tells typed text from a
    // named key.
    entries[5].text = "backspace";
    entries[6].frame = 9;
    entries[6].kind = Kind::kKey;
    entries[6].text = "redo";
    entries[7].frame = 10;
    entries[7].kind = Kind::kKey;
    entries[7].text = "tab"; // one of the puzzle's keys

    std::string text = RecordingFile::startLine(start) + "\n";
    for (const auto& entry : entries)
        text += RecordingFile::entryLine(entry) + "\n";
    // The end count lies beyond the last entry, at frame 10, as in a run that went on for a while
    // without input.
    text += RecordingFile::endLine(20) + "\n";

    std::string error;
    auto file = parse(text, error);
    ASSERT_TRUE(file) << error;
    EXPECT_DOUBLE_EQ(file->start.wallTime, 1767225600.25);
    EXPECT_EQ(file->start.windowWidth, 375);
    EXPECT_EQ(file->start.frameHeight, 1334);
    EXPECT_EQ(file->start.open, "big:2");
    EXPECT_EQ(file->start.server, "http://127.0.0.1:8080/api/");
    EXPECT_EQ(file->start.dataDir, "bug.jsonl.data");
    EXPECT_FALSE(file->start.analytics);
    ASSERT_EQ(file->entries.size(), entries.size());
    EXPECT_EQ(file->entries[0].scene, "game::HomeScene");
    EXPECT_FLOAT_EQ(file->entries[0].x, 12.5f);
    EXPECT_EQ(file->entries[1].text, "雪 snow");
    // Compared as a whole string, so the zero byte and the bytes that are not UTF-8 have to
    // survive too.
    EXPECT_EQ(file->entries[2].body, entries[2].body);
    EXPECT_EQ(file->entries[2].headers, entries[2].headers);
    EXPECT_EQ(file->entries[2].request, 2);
    EXPECT_EQ(file->entries[3].count, 3);
    EXPECT_EQ(file->entries[4].line, entries[4].line);
    EXPECT_EQ(file->entries[5].text, "backspace");
    EXPECT_EQ(file->entries[6].kind, Kind::kKey);
    EXPECT_EQ(file->entries[6].text, "redo");
    EXPECT_EQ(file->entries[7].text, "tab");
    // The end line's count wins here; counting from the last entry would give 11.
    EXPECT_EQ(file->frameCount(), 20);
}

TEST(RecordingFile, ARunCutShortPlaysToItsLastFrame) {
    std::string error;
    // The text ends in an empty line, which is skipped and not reported as broken JSON.
    auto file = parse(std::string(kStart) + "\n" + R"({"frame":41,"type":"back"})" + "\n\n", error);
    ASSERT_TRUE(file) << error;
    // With no end line frames stays empty and frameCount falls back on the last entry: frames
    // count from 0, so an entry at frame 41 makes 42 frames.
    EXPECT_FALSE(file->frames);
    EXPECT_TRUE(file->start.analytics);
    EXPECT_EQ(file->frameCount(), 42);
}

// A malformed file is refused with the number of the line at fault.
TEST(RecordingFile, MalformedLinesAreRefusedWithTheirNumber) {
    const std::string start = std::string(kStart) + "\n";
    const struct {
        std::string text;
        // Only the beginning of the expected message, so a case may leave out the wording that
        // follows.
        const char* error;
    } cases[] = {
        {"", "line 1: the recording does not begin with its start line"},
        {R"({"frame":1,"type":"back"})", "line 1: the recording does not begin with its start line"},
        {start + "{\"frame\":1,", "line 2: not a JSON object"},
        {start + "[1,2]", "line 2: not a JSON object"},
        // Refused before a value is built: copying one nested this deeply would overflow the stack.
        {start + R"({"frame":1,"type":"analytics","line":)" + std::string(200, '[') + std::string(200, ']') + "}",
         "line 2: not a JSON object (or nested too deeply)"},
        {start + R"({"frame":1,"type":"back"})" + "\n" + R"({"frame":2,"type":"analytics","line":)" +
             deepObject(80) + "}",
         "line 3: not a JSON object (or nested too deeply)"},
        {start + R"({"frame":1})", "line 2: no \"type\""},
        {start + R"({"frame":1,"type":"jump"})", "line 2: unknown type 'jump'"},
        {start + R"({"type":"back"})", "line 2: no \"frame\""},
        {start + R"({"frame":"2","type":"back"})", "line 2: no \"frame\""},
        {start + R"({"frame":5,"type":"back"})" + "\n" + R"({"frame":4,"type":"back"})",
         "line 3: frame 4 comes after frame 5"},
        {start + R"({"frame":1,"type":"touch","phase":"began","x":1})", "line 2: no \"y\""},
        {start + R"({"frame":1,"type":"touch","phase":"hover","x":1,"y":2})", "line 2: unknown touch phase"},
        {start + R"({"frame":1,"type":"text","text":5})", "line 2: \"text\" has the wrong type"},
        {start + R"({"frame":1,"type":"key","key":"copy"})", "line 2: unknown key 'copy'"},
        {start + R"({"frame":1,"type":"reply","request":0,"method":"GET","status":200})", "line 2: no \"url\""},
        {start + R"({"frame":1,"type":"reply","request":0,"method":"GET","url":"u","status":200,"headers":[["a"]]})",
         "line 2: \"headers\" is not a list"},
        {start + R"({"frame":1,"type":"reply","request":0,"method":"GET","url":"u","status":200,"body64":"%%"})",
         "line 2: \"body64\" is not base64"},
        {start + R"({"frame":1,"type":"async","count":-1})", "line 2: \"count\" is negative"},
        {start + R"({"frame":1,"type":"analytics","line":"x"})", "line 2: \"line\" is not an object"},
        {start + kStart, "line 2: a second start line"},
        {start + R"({"type":"end","frames":3})" + "\n" + R"({"frame":3,"type":"back"})",
         "line 3: a line after the end line"},
        {start + R"({"frame":9,"type":"back"})" + "\n" + R"({"type":"end","frames":3})",
         "line 3: \"frames\" is missing or before the last frame"},
        {R"({"type":"start","version":2,"wallTime":0})", "line 1: version 2 is not one this build plays"},
        {R"({"type":"start","version":1})", "line 1: no \"wallTime\""},
        {R"({"type":"start","version":1,"wallTime":0,"window":[1]})", "line 1: \"window\" is not [width, height]"},
        {R"({"type":"start","version":1,"wallTime":0,"flags":{"demo":"yes"}})", "line 1: flags: \"demo\" has"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message from an earlier case cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.text;
        // rfind with position 0 can match only at the very start, so 0 means the message begins
        // with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << error;
    }
}
