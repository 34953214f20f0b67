/*
 * Checks the JSON and MessagePack readers on both sides of kMaxJsonDepth. Accepted input must
 * equal what nlohmann::json produces, and refused input must come back as a discarded value. The
 * helpers build input of an exact depth, so the limit itself and one level more can both be tried.
 */
#include "engine/base/JsonRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Depth 3 gives "[[[]]]": the innermost array is empty and still counts as a level.
std::string nestedArrays(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// MessagePack of `depth` arrays of one element each, around a 1.
std::vector<uint8_t> nestedMsgpack(int depth) {
    std::vector<uint8_t> bytes(size_t(depth), 0x91); // fixarray of one element
    bytes.push_back(0x01);
    return bytes;
}

} // namespace

TEST(JsonReadTest, ReadsWhatTheLibraryReadsUpToTheDepthLimit) {
    for (const char* text : {"{\"a\": [1, 2.5, \"x\", null, true]}", "[]", "3", "\"s\""})
        EXPECT_EQ(eng::readJson(text), nlohmann::json::parse(text)) << text;
    EXPECT_TRUE(eng::readJson(nestedArrays(eng::kMaxJsonDepth)).is_array());
    nlohmann::json object = {{"user", {{"id", 7}, {"tags", {1, 2}}}}};
    EXPECT_EQ(eng::readMsgpack(nlohmann::json::to_msgpack(object)), object);
    EXPECT_TRUE(eng::readMsgpack(nestedMsgpack(eng::kMaxJsonDepth)).is_array());
}

TEST(JsonReadTest, RefusesDeepNestingAndDamageAsADiscardedValue) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The very deep inputs go far beyond the limit, so a reader that recursed once per level could
    // exhaust the stack here.
    const std::vector<Case> cases = {
        {"one level too deep", nestedArrays(eng::kMaxJsonDepth + 1)},
        {"a 200 KB reply of arrays", "{\"user\": " + nestedArrays(100000) + "}"},
        {"deep and never closed", std::string(200000, '[')},
        {"deep objects", [] {
             // Builds 5000 objects nested through the key "a" around a 1, so objects are held to
             // the limit as arrays are.
             std::string s;
             for (int i = 0; i < 5000; ++i)
                 s += "{\"a\":";
             return s + "1" + std::string(5000, '}');
         }()},
        {"not JSON", "{\"a\": "},
        {"trailing bytes", "{} x"},
    };
    for (const auto& c : cases) {
        nlohmann::json value = eng::readJson(c.text);
        EXPECT_TRUE(value.is_discarded()) << c.name;
        // A caller that only asks is_object() therefore rejects damaged input too.
        EXPECT_FALSE(value.is_object()) << c.name;
    }
    EXPECT_TRUE(eng::readMsgpack(nestedMsgpack(eng::kMaxJsonDepth + 1)).is_discarded());
    EXPECT_TRUE(eng::readMsgpack(nestedMsgpack(200000)).is_discarded());
    // 0x92 announces an array of two elements, but one follows.
    EXPECT_TRUE(eng::readMsgpack(std::vector<uint8_t>{0x92, 0x01}).is_discarded()); // cut short
    EXPECT_TRUE(eng::readMsgpack(std::vector<uint8_t>{0x01, 0x02}).is_discarded()); // two values
    // With false as second argument, bytes after the first value are tolerated and that value is
    // returned.
    EXPECT_EQ(eng::readMsgpack(std::vector<uint8_t>{0x01, 0x02}, false), nlohmann::json(1));
}
