/*
 * Pins down how members of a JSON object are read into C++ values. Several tests share one
 * constant reply and read it through two forms of opt: one fills a variable and tells whether it
 * did, the other returns the value or the type's empty value. With the first form a variable holds
 * a known value beforehand, so a refused read shows as that value left in place. opt refuses
 * integers outside the field's range, while clampedNumber moves a number to the nearest limit of
 * the type.
 */
#include "game/base/JsonOpt.h"

#include "game/online/Account.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

using game::opt;
using nlohmann::json;

namespace {

// The whole numbers sit around the type limits: 3000000000 is above the int32 maximum 2147483647
// but below the uint32 maximum 4294967295, and 9000000000000000000 still fits an int64. The
// repeated 3 in "ids" and the string in "mixed" matter to the set tests.
const json kReply = json::parse(R"({
    "int": -7, "big": 3000000000, "huge": 9000000000000000000, "neg": -1,
    "avg": 37.5, "flag": true, "text": "Zoë", "null": null,
    "ids": [3, 1, 3], "mixed": [1, "2"], "names": ["a", "b"],
    "user": {"id": 9, "token": "t9"}, "users": [{"id": 1}, {"id": 2, "name": "Bo"}]
})");

} // namespace

TEST(JsonOptTest, ScalarsAreTakenOnlyWhenTheyFitTheField) {
    struct Case {
        const char* key;
        bool taken;
        int32_t asInt;
        uint32_t asUnsigned;
        int64_t asLong;
    };
    // A field starts at 5 and keeps it unless the member converts.
    const Case cases[] = {
        {"int", true, -7, 5, -7},                   // a negative value fits no unsigned field
        {"big", false, 5, 3000000000u, 3000000000}, // above 2^31: not an int
        {"huge", false, 5, 5, 9000000000000000000}, // only a long holds it
        {"neg", true, -1, 5, -1},
        {"avg", false, 5, 5, 5},  // a fraction is no integer
        {"flag", false, 5, 5, 5}, // nor is a boolean
        {"text", false, 5, 5, 5},
        {"null", false, 5, 5, 5},
        {"missing", false, 5, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        int32_t i = 5;
        uint32_t u = 5;
        int64_t l = 5;
        // The flag speaks of the signed 32-bit read alone. For "big" it is false although the
        // unsigned and the long read succeed, so those two are judged by the values they leave.
        EXPECT_EQ(opt(kReply, c.key, i), c.taken);
        opt(kReply, c.key, u);
        opt(kReply, c.key, l);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(u, c.asUnsigned);
        EXPECT_EQ(l, c.asLong);
    }

    float f = -1;
    EXPECT_TRUE(opt(kReply, "avg", f));
    EXPECT_EQ(f, 37.5f);
    EXPECT_TRUE(opt(kReply, "int", f)) << "an integer reads as a float";
    EXPECT_EQ(f, -7.f);
    EXPECT_FALSE(opt(kReply, "text", f));

    bool b = false;
    EXPECT_FALSE(opt(kReply, "int", b)) << "a number is no boolean";
    EXPECT_TRUE(opt(kReply, "flag", b));
    EXPECT_TRUE(b);

    std::string s = "kept";
    EXPECT_FALSE(opt(kReply, "int", s));
    EXPECT_EQ(s, "kept");
    EXPECT_TRUE(opt(kReply, "text", s));
    // The text is kept as UTF-8: ë is U+00EB, the two bytes C3 AB.
    EXPECT_EQ(s, "Zo\xc3\xab");

    int fromArray = 5;
    EXPECT_FALSE(opt(json::array({1, 2}), "0", fromArray)) << "only objects have members";
    // With exceptions turned off, parse returns a discarded value instead of throwing, and opt has
    // to refuse that too.
    EXPECT_FALSE(opt(json::parse("not json", nullptr, false), "int", fromArray));
    EXPECT_EQ(fromArray, 5);
}

TEST(JsonOptTest, TheReturningFormGivesTheEmptyValueOfTheType) {
    EXPECT_EQ(opt<int>(kReply, "int"), -7);
    // A number that does not fit gives 0, neither a wrapped nor a clamped value.
    EXPECT_EQ(opt<int>(kReply, "big"), 0);
    EXPECT_EQ(opt<float>(kReply, "avg"), 37.5f);
    EXPECT_EQ(opt<float>(kReply, "missing"), 0.f);
    EXPECT_FALSE(opt<bool>(kReply, "int"));
    EXPECT_EQ(opt<std::string>(kReply, "int"), "");
    EXPECT_EQ(opt<std::string>(kReply, "text"), "Zo\xc3\xab");
    // The empty json is null, so in this form a missing member and a stored null look alike.
    EXPECT_TRUE(opt<json>(kReply, "missing").is_null());
    EXPECT_EQ(opt<json>(kReply, "user"), kReply["user"]);
}

TEST(JsonOptTest, SetsAndListsAreTakenWholeOrNotAtAll) {
    EXPECT_EQ(opt<std::set<int>>(kReply, "ids"), (std::set<int>{1, 3}));
    EXPECT_EQ(opt<std::unordered_set<int32_t>>(kReply, "ids"), (std::unordered_set<int32_t>{1, 3}));
    EXPECT_EQ(opt<std::vector<std::string>>(kReply, "names"), (std::vector<std::string>{"a", "b"}));

    // In "mixed" the good element 1 comes before the bad one, so a reader that inserted as it went
    // would leave {8, 1} or {1} behind.
    std::set<int> kept{8};
    EXPECT_FALSE(opt(kReply, "mixed", kept)) << "one element that is no integer spoils the set";
    EXPECT_FALSE(opt(kReply, "int", kept)) << "a number is no list";
    EXPECT_EQ(kept, (std::set<int>{8}));
    std::vector<int> list{4};
    EXPECT_FALSE(opt(kReply, "names", list));
    EXPECT_EQ(list, (std::vector<int>{4}));
}

TEST(JsonOptTest, RecordsReadThroughTheirOwnLenientReader) {
    game::Account account;
    account.name = "Ann";
    account.token = "old";
    EXPECT_TRUE(opt(kReply, "user", account));
    EXPECT_EQ(account.id, 9u);
    EXPECT_EQ(account.token, "t9");
    EXPECT_EQ(account.name, "Ann") << "what the object lacks stays";
    EXPECT_FALSE(opt(kReply, "users", account)) << "a list is no record";
    EXPECT_EQ(account.id, 9u);

    auto accounts = opt<std::vector<game::Account>>(kReply, "users");
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].id, 1u);
    EXPECT_EQ(accounts[1].name, "Bo");
    // The member is a list, but its elements are numbers rather than objects, so no account comes
    // out of it.
    EXPECT_TRUE(opt<std::vector<game::Account>>(kReply, "ids").empty());
}

TEST(JsonOptTest, ClampedNumbersStayInsideTheTypesRange) {
    using game::jsonopt::clampedNumber;
    EXPECT_EQ(clampedNumber<int>(nlohmann::json(1e30)), INT32_MAX);
    EXPECT_EQ(clampedNumber<int>(nlohmann::json(-1e30)), INT32_MIN);
    // The fraction is cut towards zero; rounding down would give -8.
    EXPECT_EQ(clampedNumber<int>(nlohmann::json(-7.9)), -7);
    EXPECT_EQ(clampedNumber<uint8_t>(nlohmann::json(300)), 255);
    EXPECT_EQ(clampedNumber<uint8_t>(nlohmann::json(-3)), 0);
    // 2^40 has only zeros in its low 32 bits, so a plain cast would give 0 here instead of the
    // maximum.
    EXPECT_EQ(clampedNumber<uint32_t>(nlohmann::json(uint64_t(1) << 40)), UINT32_MAX);
    EXPECT_EQ(clampedNumber<int64_t>(nlohmann::json(1e300)), INT64_MAX);
    // NaN compares false with both limits, so a range check alone does not catch it.
    EXPECT_EQ(clampedNumber<int>(nlohmann::json(std::nan(""))), 0);
    EXPECT_EQ(clampedNumber<int>(nlohmann::json("12")), 0);
    EXPECT_EQ(clampedNumber<float>(nlohmann::json(1e300)), FLT_MAX);
    EXPECT_EQ(clampedNumber<float>(nlohmann::json(-1e300)), -FLT_MAX);
    // Reading into a float through opt clamps: 1e300 counts as taken and arrives as FLT_MAX,
    // unlike an integer that is too big for its field.
    float speed = 0;
    EXPECT_TRUE(game::opt(nlohmann::json{{"speed", 1e300}}, "speed", speed));
    EXPECT_EQ(speed, FLT_MAX);
}
