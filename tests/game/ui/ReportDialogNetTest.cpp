/*
 * Follows the report dialog from a tap on its button through the request to a scripted server and
 * back to the screen. A test can look at the dialog right after a press, then call
 * finishRequests() and tick the app to see what the answer did. A failure leaves the dialog open
 * with a message, a success closes it. LevelManager and the sprite frames are shared between
 * tests, so both are reset around each one.
 */
#include "game/ui/ReportDialog.h"

#include "game/base/StringTable.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/ui/KPQButton.h"
#include "game/ui/WaitingDialog.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"
#include "tests/support/ShellSceneFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// The dialog on a running scene with the packaged art, talking to the scripted server.
class ReportDialogNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        LevelManager::unload();
        // The search paths have to be in force before the art is loaded, since the file is named
        // by a relative path.
        searchPaths_.use();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        scene_ = eng::Scene::create();
        app_.runScene(scene_.get());
        app_.tick();
    }
    void TearDown() override {
        // Outstanding requests end first, while the dialog they answer to can still exist.
        // Dropping the scene and draining the pool then frees nodes that only the pool was
        // holding, before the art and the levels go.
        finishRequests();
        scene_ = nullptr;
        eng::AutoreleasePool::main().drain();
        eng::SpriteFrameCache::getInstance().removeSpriteFramesFromFile("res/v2.plist");
        LevelManager::unload();
        GameServerFixture::TearDown();
    }
    void replyToReports(int status) {
        // The status is captured by value because the handler runs after this call has returned.
        // Calling again for the same route takes over from the earlier reply, which is how the
        // first test turns a 500 into a 200.
        server.on("POST", "/api/levels/100005/report",
                  [status](const RecordedRequest&) { return LoopbackReply::json(status, "{}"); });
    }
    // Returns what the source finds under the id. The local reference ends here, so the result is
    // good only for as long as the source keeps the level.
    LevelData* levelOf(LevelDataSourceType type) {
        LevelDataSource* source = LevelManager::getInstance().getDataSource(type);
        eng::RefPtr<LevelData> level(LevelData::create(100005));
        source->append(level.get());
        return source->findById(100005);
    }
    // A failed ASSERT leaves only this helper; the calling test carries on without the tap.
    void press(ReportDialog* dialog, int tag) {
        eng::Node* button = dialog->getPanel()->getChildByTag(tag);
        ASSERT_NE(button, nullptr);
        testsupport::tapNode(app_, button);
    }
    // Whether a label with this text is on the scene.
    bool shows(const std::string& text) const { return testsupport::showsText(scene_.get(), text); }

    eng::HeadlessApp app_;
    eng::RefPtr<eng::Scene> scene_;
    testsupport::RecordingHost host_;
    testsupport::SavedSearchPaths searchPaths_;
};

TEST_F(ReportDialogNetTest, AFailedReportKeepsTheDialogForAnotherTry) {
    replyToReports(500);
    ReportDialog* dialog = ReportDialog::show(levelOf(LevelDataSourceType::Recent));
    ASSERT_NE(dialog, nullptr);
    eng::RefPtr<ReportDialog> keep(dialog);
    app_.advance(0.5);
    EXPECT_TRUE(shows("REPORT THE PUZZLE"));
    EXPECT_TRUE(shows("PLEASE MAKE US KNOW\nIF THE CONTENT IS NOT SUITABLE"));

    press(dialog, ReportDialog::kReport);
    EXPECT_TRUE(WaitingDialog::isShowing());
    // The event is recorded on the press, before the server has answered, so a report that fails
    // is counted too.
    EXPECT_EQ(host_.events(), (std::vector<std::string>{"Hot_recent_reported"}));
    finishRequests();
    app_.tick();
    EXPECT_FALSE(WaitingDialog::isShowing());
    EXPECT_FALSE(dialog->isDismissed());
    EXPECT_TRUE(shows(L_STR(121)));

    replyToReports(200);
    app_.advance(2.0); // the toast has gone
    press(dialog, ReportDialog::kReport);
    finishRequests();
    app_.tick();
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_TRUE(shows("Thanks for your reporting."));
    ASSERT_EQ(server.requestCount(), 2u);
    // The first try and the repeat look alike on the wire: the level id travels in the path and
    // the body stays empty.
    for (const RecordedRequest& request : server.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/api/levels/100005/report");
        EXPECT_EQ(request.body, "");
    }
}

TEST_F(ReportDialogNetTest, OnlyPopularAndRecentReportsAreCounted) {
    replyToReports(200);
    // The Trending list reports under the word popular. Liked expects no event, yet its report is
    // still sent.
    const std::pair<LevelDataSourceType, std::vector<std::string>> cases[] = {
        {LevelDataSourceType::Trending, {"Hot_popular_reported"}},
        {LevelDataSourceType::Recent, {"Hot_recent_reported"}},
        {LevelDataSourceType::Liked, {}},
    };
    for (const auto& [type, events] : cases) {
        // The host records across rounds, so without this the second round would also see the
        // first one's event.
        host_.clear();
        eng::RefPtr<ReportDialog> dialog(ReportDialog::show(levelOf(type)));
        app_.advance(0.5);
        press(dialog.get(), ReportDialog::kReport);
        press(dialog.get(), ReportDialog::kReport); // while the first is on its way
        finishRequests();
        app_.advance(0.5);
        EXPECT_EQ(host_.events(), events) << getDataSourceName(type);
        EXPECT_TRUE(dialog->isDismissed());
    }
    // Three rounds with two presses each make 3 requests, not 6: a press while a report is under
    // way sends nothing.
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(ReportDialogNetTest, CancelClosesWithoutReporting) {
    // The reference keeps the dialog readable once closing has taken it off the scene.
    eng::RefPtr<ReportDialog> dialog(ReportDialog::show(levelOf(LevelDataSourceType::Trending)));
    app_.advance(0.5);
    press(dialog.get(), ReportDialog::kCancel);
    app_.advance(0.5);
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(host_.events().empty());
}

} // namespace
