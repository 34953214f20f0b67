/*
 * Checks that the editor's draft survives a save and a load, and that an unusable draft file is
 * set aside instead of being read or lost. Saving runs on the task pool, so each test waits for
 * the pool before looking at the file. Loading reports failure by its return value and then leaves
 * the caller's object alone.
 */
#include "game/library/DraftData.h"

#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include "tests/support/GameStorageFixture.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

class DraftDataTest : public testsupport::GameStorageFixture {
protected:
    void write(const std::string& text) { ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf("draft.json"), text)); }
    // The marker text tells a missing file from an empty one, which matters because one damaged
    // case is the empty string.
    std::string read(const std::string& name) {
        return eng::FileUtils::getInstance().readText(pathOf(name)).value_or("<missing>");
    }
    // Without the wait, a test could read the file before the background write is done.
    void saveAndWait(const nlohmann::json& draft) {
        DraftData::save(draft);
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
    }
};

TEST_F(DraftDataTest, SavedDraftLoadsBackAndEmptyCanvasIsNull) {
    const auto draft = nlohmann::json::parse(R"({"blocks":[[3,0,5,7],[4,0,5]],"masks":[[3,0,0],[4,0,0]]})");
    saveAndWait(draft);
    EXPECT_EQ(read("draft.json"), draft.dump()) << "written without indentation";
    nlohmann::json loaded;
    ASSERT_TRUE(DraftData::load(loaded));
    EXPECT_EQ(loaded, draft);

    // An empty canvas is stored as the JSON value null. It loads successfully and replaces the
    // earlier draft in `loaded`, whereas a missing file makes load return false.
    saveAndWait(nlohmann::json());
    EXPECT_EQ(read("draft.json"), "null");
    ASSERT_TRUE(DraftData::load(loaded));
    EXPECT_TRUE(loaded.is_null());

    EXPECT_TRUE(DraftData::clear());
    EXPECT_FALSE(DraftData::load(loaded));
    EXPECT_EQ(read("draft.json.bad"), "<missing>") << "a missing draft is nothing to keep";
}

TEST_F(DraftDataTest, DamagedOrForeignFileIsKeptAsBadAndNotRead) {
    const char* const cases[] = {
        "",                              // emptied
        R"({"blocks":[[3,0,5],[4,)",     // cut short
        R"([1,2,3])",                    // another kind of file
        R"({"blocks":{"x":1}})",         // blocks not a list
        "\x89PNG\r\n",                   // not text at all
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        write(text);
        // A starting value no draft would have, so that any write by a failed load is noticed.
        nlohmann::json loaded = "untouched";
        EXPECT_FALSE(DraftData::load(loaded));
        EXPECT_EQ(loaded, "untouched");
        // The damaged file is moved, not copied, and takes the place of the one kept in the
        // previous round.
        EXPECT_EQ(read("draft.json.bad"), text);
        EXPECT_FALSE(eng::FileUtils::getInstance().isFileExist(pathOf("draft.json")));
        // The next save starts a fresh draft beside the kept one.
        saveAndWait(nlohmann::json::parse(R"({"blocks":[[1,1,2]]})"));
        EXPECT_EQ(read("draft.json.bad"), text);
        EXPECT_TRUE(DraftData::load(loaded));
    }
}

} // namespace
