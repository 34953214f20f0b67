// The administrator's screen and its tools for one level against a scripted game server: settling a
// report, ordering, assigning to an account, deleting; the screen only in an administrator build.
#include "game/gallery/AdminScene.h"
#include "game/gallery/AdminToolsDialog.h"

#include "game/base/BuildConfig.h"
#include "game/gallery/GalleryEntry.h"
#include "game/gallery/LevelGallery.h"
#include "game/gallery/LevelWidget.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/User.h"
#include "game/shell/SettingDrawer.h"
#include "game/storage/DbHelper.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/GalleryView.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Toast.h"
#include "tests/support/LevelListNetFixture.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ShellSceneFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Builds the server's reply with `sort` counting up from 0 in the order given, so three ids get 0,
// 1 and 2. The ordering test relies on this: an order of 5 must move the first level behind the
// others. Every level belongs to user 8, so assigning one to user 12 is a visible change.
std::string levelList(std::initializer_list<int> ids) {
    json levels = json::array();
    int sort = 0;
    for (int id : ids)
        levels.push_back({{"id", id},
                          {"name", "L" + std::to_string(id)},
                          {"sort", sort++},
                          {"user", {{"id", 8}, {"name", "Tessaly"}}},
                          {"data", {{"shapes", {{{1, 1, 3}, {2, 1, 4}}}}}}});
    return json{{"levels", levels}}.dump();
}

// Each test scripts the server's replies first, then taps real buttons and lets the requests
// settle, and finally compares three things: what the server received, what the dialog shows and
// what the local list holds.
class AdminToolsNetTest : public testsupport::LevelListNetFixture {
protected:
    // The player's token and the administrator's differ on purpose, so a recorded header tells
    // which of them a request carried.
    void signInPlayer() override {
        signIn("tok", 1);
        nimbo::BuildConfig::shared().adminToken = "admin-secret";
    }
    // Outstanding requests end and a second of app time runs off while the app and the server
    // still exist; only then does the base class take them down.
    void TearDown() override {
        finishRequests();
        app_->advance(1.0);
        LevelListNetFixture::TearDown();
    }
    LevelDataSource* loaded(LevelDataSourceType type, const std::string& path,
                            std::initializer_list<int> ids) {
        // The reply has to be registered before the download starts, or the request would find no
        // answer.
        reply("GET", path, 200, levelList(ids));
        LevelDataSource* source = LevelManager::getInstance().getDataSource(type);
        source->download();
        settle();
        return source;
    }
    // Looks only at direct children of the running scene. A dismissed dialog can still be attached
    // while it goes away, so it is passed over; otherwise the second delete question could be
    // mistaken for the first. Gives null when there is none.
    template <typename T>
    T* find() const {
        for (const auto& child : app_->runningScene()->getChildren())
            if (auto* found = dynamic_cast<T*>(child.get()))
                if (!found->isDismissed())
                    return found;
        return nullptr;
    }
    void tap(const eng::Node* node) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on after a missing button.
        ASSERT_TRUE(node);
        testsupport::tapNode(*app_, node);
        app_->tick();
    }
    std::string toastText() const { return testsupport::toastText(app_->runningScene()); }
    // The requests of that method and path.
    std::vector<RecordedRequest> sent(const std::string& method, const std::string& path) const {
        std::vector<RecordedRequest> found;
        for (const auto& request : server.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }
};

TEST_F(AdminToolsNetTest, AReportedLevelIsAcceptedOrIgnoredAndAFailureKeepsTheTools) {
    LevelDataSource* spams = loaded(LevelDataSourceType::Spam, "/api/admin/spams", {100001, 100002});
    // Accepting takes the level out of the list, so a reference is held here to keep it alive
    // until the test ends.
    eng::RefPtr<LevelData> first(spams->getLevels()[0]);
    // The reference lets isDismissed() be asked after the dialog has left the scene.
    eng::RefPtr<AdminToolsDialog> tools(AdminToolsDialog::show(first.get()));
    ASSERT_TRUE(tools);
    app_->advance(0.5);
    EXPECT_TRUE(tools->getButton(AdminToolsDialog::kAccept));
    EXPECT_TRUE(tools->getButton(AdminToolsDialog::kIgnore));
    EXPECT_FALSE(tools->getButton(AdminToolsDialog::kDelete)) << "a report is settled, not deleted";
    EXPECT_FALSE(tools->getButton(AdminToolsDialog::kOrder));

    // The failing action comes first: the dialog and the report must both survive it, since the
    // same dialog then accepts the same report.
    reply("POST", "/api/admin/spams/100001/ignore", 500, R"({"error": "server"})");
    tap(tools->getButton(AdminToolsDialog::kIgnore));
    settle();
    EXPECT_EQ(toastText(), "Network error!\nPlease try later.");
    EXPECT_FALSE(tools->isDismissed());
    EXPECT_TRUE(spams->findById(100001));

    reply("POST", "/api/admin/spams/100001/accept", 200, "{}");
    tap(tools->getButton(AdminToolsDialog::kAccept));
    settle();
    const auto accepted = sent("POST", "/api/admin/spams/100001/accept");
    ASSERT_EQ(accepted.size(), 1u);
    // The administrator's token takes the place of the player's "tok" in the session header.
    EXPECT_EQ(accepted[0].header("X-KPQ-SESSION-TOKEN"), "admin-secret");
    EXPECT_EQ(toastText(), "Done!");
    EXPECT_TRUE(tools->isDismissed());
    EXPECT_FALSE(spams->findById(100001));
    // Only the settled report leaves the list; its neighbour stays.
    EXPECT_TRUE(spams->findById(100002));
}

TEST_F(AdminToolsNetTest, AGalleryLevelIsOrderedAssignedPlayedAndDeleted) {
    LevelDataSource* gallery =
        loaded(LevelDataSourceType::Admin, "/api/admin/levels", {100010, 100011, 100012});
    eng::RefPtr<LevelData> level(gallery->findById(100010));
    eng::RefPtr<AdminToolsDialog> tools(AdminToolsDialog::show(level.get()));
    ASSERT_TRUE(tools);
    app_->advance(0.5);
    EXPECT_FALSE(tools->getButton(AdminToolsDialog::kAccept));

    // Ordering: what is not a number sends nothing; a number moves the level.
    reply("POST", "/api/admin/level/100010/order", 200, "{}");
    // "x7" contains a digit, so a parser that skipped leading letters would send 7 and fail the
    // check for no request.
    tools->getOrderField()->setText("x7");
    tap(tools->getButton(AdminToolsDialog::kOrder));
    settle();
    EXPECT_TRUE(sent("POST", "/api/admin/level/100010/order").empty());
    tools->getOrderField()->setText("5");
    tap(tools->getButton(AdminToolsDialog::kOrder));
    settle();
    const auto ordered = sent("POST", "/api/admin/level/100010/order");
    // Exactly one request proves that the refused "x7" was not sent late either.
    ASSERT_EQ(ordered.size(), 1u);
    EXPECT_EQ(json::parse(ordered[0].body), (json{{"o", 5}}));
    EXPECT_EQ(level->sort, 5);
    // The sort values were 0, 1 and 2; with 5 in place of 0 the list reads 100011, 100012, 100010.
    // Comparing pointers shows that the same object was moved, not replaced.
    EXPECT_EQ(gallery->getLevels().back().get(), level.get()) << "sorted by order";
    EXPECT_FALSE(tools->isDismissed());

    // Assigning: the server's own accounts to choose from; the level takes the one chosen.
    reply("GET", "/api/admin/fakeUsers", 200,
          R"([{"id": 8, "name": "Tessaly"}, {"id": 12, "name": "Juno"}])");
    reply("POST", "/api/admin/assign", 200, "{}");
    tap(tools->getButton(AdminToolsDialog::kAssign));
    settle();
    AuthorChoiceDialog* choice = find<AuthorChoiceDialog>();
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->getChoiceCount(), 2);
    app_->advance(0.5);
    // Choice 1 is the second account of the reply, id 12. The level belongs to id 8 until then.
    tap(choice->getChoice(1));
    settle();
    const auto assigned = sent("POST", "/api/admin/assign");
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(json::parse(assigned[0].body), (json{{"levelId", 100010}, {"userId", 12}}));
    // The local level takes its new author without the list being loaded again.
    ASSERT_TRUE(level->user);
    EXPECT_EQ(level->user->id, 12u);
    // Unlike ordering, which leaves the tools open for another number, assigning closes them.
    EXPECT_TRUE(tools->isDismissed());

    // Deleting asks first; "NO" sends nothing, "YES" deletes it from the server and the list.
    reply("DELETE", "/api/admin/level/100011", 200, "{}");
    // Held for the same reason as the first level: the list drops it once the server has confirmed
    // the deletion.
    eng::RefPtr<LevelData> other(gallery->findById(100011));
    tools = AdminToolsDialog::show(other.get());
    app_->advance(0.5);
    tap(tools->getButton(AdminToolsDialog::kDelete));
    app_->advance(0.5);
    ConfirmDialog* ask = find<ConfirmDialog>();
    ASSERT_TRUE(ask);
    tap(ask->getPanel()->getChildByTag(ConfirmDialog::kRight)); // NO
    settle();
    EXPECT_TRUE(sent("DELETE", "/api/admin/level/100011").empty());
    app_->advance(0.5); // the question gone
    tap(tools->getButton(AdminToolsDialog::kDelete));
    app_->advance(0.5);
    // Looked up again because the answered question is gone and the second tap made a new dialog.
    ask = find<ConfirmDialog>();
    ASSERT_TRUE(ask);
    tap(ask->getPanel()->getChildByTag(ConfirmDialog::kLeft)); // YES
    settle();
    // Delete was tapped twice but confirmed once, so one request is the right count.
    EXPECT_EQ(sent("DELETE", "/api/admin/level/100011").size(), 1u);
    EXPECT_FALSE(gallery->findById(100011));

    // Playing opens the puzzle.
    tools = AdminToolsDialog::show(gallery->findById(100012));
    app_->advance(0.5);
    tap(tools->getButton(AdminToolsDialog::kPlay));
    EXPECT_EQ(opened, std::vector<int>{100012});
}

TEST_F(AdminToolsNetTest, TheScreenListsTheAdministratorsListsAndACardOpensTheTools) {
    // Both lists are scripted before the screen opens, so neither page can ask for a reply that
    // isn't there yet.
    reply("GET", "/api/admin/levels", 200, levelList({100020, 100021}));
    reply("GET", "/api/admin/spams", 200, levelList({100030}));
    // An empty scene serves as home. The factory is static and would outlive the test, so the last
    // line clears it.
    SceneStack::setHomeFactory([] { return eng::Scene::create(); });
    ASSERT_TRUE(openAdminTools());
    app_->advance(0.5);
    settle();
    auto* screen = dynamic_cast<AdminScene*>(app_->runningScene());
    ASSERT_TRUE(screen);
    auto* page = dynamic_cast<LevelGallery*>(screen->getContent()->getPage(0));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getDataSource()->getType(), LevelDataSourceType::Admin);
    ASSERT_EQ(page->getGrid()->getItemCount(), 2);
    // Cards count from 0, so this is the second level of the reply, 100021.
    tap(page->getCard(1));
    settle();
    AdminToolsDialog* tools = find<AdminToolsDialog>();
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->getLevel()->id, 100021);
    EXPECT_TRUE(opened.empty()) << "an administrator level opens its tools, not the puzzle";
    // The tools are closed and given time to go before the page changes, so they don't cover the
    // second page.
    tools->dismiss();
    app_->advance(0.5);

    // The second page holds the reported levels, one in this reply.
    screen->getContent()->selectPage(1);
    settle();
    auto* reported = dynamic_cast<LevelGallery*>(screen->getContent()->getPage(1));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->getGrid()->getItemCount(), 1);
    SceneStack::setHomeFactory(nullptr);
}

TEST_F(AdminToolsNetTest, WithoutAnAdministratorTokenThereIsNoScreenAndNoTool) {
    // signInPlayer has already set the token, so it is removed here, and the level manager is
    // dropped so that nothing built while it was set is used below.
    nimbo::BuildConfig::shared().adminToken.clear();
    LevelManager::unload();
    EXPECT_FALSE(isAdminToolsAvailable());
    EXPECT_FALSE(openAdminTools());
    EXPECT_FALSE(AdminScene::create());
    eng::RefPtr<SettingDrawer> drawer(SettingDrawer::create());
    ASSERT_TRUE(drawer);
    EXPECT_FALSE(drawer->getRow(SettingDrawer::kAdmin));

    // A level of no administrator list has no tools, and assigning one sends nothing.
    eng::RefPtr<LevelData> level(LevelData::create(100040));
    EXPECT_FALSE(AdminToolsDialog::create(level.get()));
    // The optional tells a callback that never ran from one that ran with false. It is read right
    // after the call, so the refusal must come at once and not through the network.
    std::optional<bool> ok;
    LevelManager::getInstance().assignLevel(level.get(), User::create(12), [&](bool result) { ok = result; });
    EXPECT_EQ(ok, std::optional<bool>(false));
    // Covers the whole test up to here: neither the refused screen nor the refused assignment
    // reached the server.
    EXPECT_TRUE(server.requests().empty());

    nimbo::BuildConfig::shared().adminToken = "admin-secret";
    // A new drawer is made because the rows of the first one were chosen while there was no token.
    eng::RefPtr<SettingDrawer> adminDrawer(SettingDrawer::create());
    EXPECT_TRUE(adminDrawer->getRow(SettingDrawer::kAdmin));
}

} // namespace
