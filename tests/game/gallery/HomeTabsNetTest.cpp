// The home tabs' pages and the player pages against a scripted game server: level grids loading, empty,
// failed and refreshed; a change while hidden shown on the next show; people grids; messages; following.
#include "game/gallery/LevelGallery.h"

#include "game/gallery/LevelWidget.h"
#include "game/gallery/MessageListView.h"
#include "game/gallery/MineContent.h"
#include "game/gallery/PopularLevelGallery.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/MessageManager.h"
#include "game/library/StateManager.h"
#include "game/online/FriendManager.h"
#include "game/online/UserCache.h"
#include "game/shell/HomeScene.h"
#include "game/shell/HomeTabBar.h"
#include "game/social/FollowButton.h"
#include "game/social/FriendCardView.h"
#include "game/social/FriendContent.h"
#include "game/social/FriendGallery.h"
#include "game/social/InviteHeader.h"
#include "game/social/UserProfileScene.h"
#include "game/storage/DbHelper.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/GalleryView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/SceneStack.h"
#include "game/ui/SceneState.h"
#include "game/ui/SubTabView.h"
#include "game/ui/TextButton.h"
#include "game/ui/Toast.h"
#include "tests/support/LevelListNetFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ShellSceneFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Builds the body of a level list reply. The picture travels inside each entry, so a card can draw
// without a further request. Likes and comments are fixed at 3 and 1, which the card labels are
// checked against. The default author 8 is not the signed-in player, whose id is 1.
std::string levelList(std::initializer_list<int> ids, int author = 8) {
    json levels = json::array();
    for (int id : ids)
        levels.push_back({{"id", id},
                          {"name", "L" + std::to_string(id)},
                          {"likes", 3},
                          {"comments", 1},
                          {"user", {{"id", author}, {"name", "Tessaly"}}},
                          {"data", {{"shapes", {{{1, 1, 3}, {2, 1, 4}}}}}}});
    return json{{"levels", levels}}.dump();
}

std::string people(std::initializer_list<int> ids) {
    // Starting from an explicit array makes an empty list serialize as [] and not as null, so
    // people({}) is a valid reply with nobody in it.
    json users = json::array();
    for (int id : ids)
        users.push_back({{"id", id}, {"name", "P" + std::to_string(id)}});
    return json{{"users", users}}.dump();
}

class HomeTabsNetTest : public testsupport::LevelListNetFixture {
protected:
    // The tests run as player 1, so levels by author 1 are the player's own and those by 8 or 9
    // are someone else's.
    void signInPlayer() override { signIn("tok", 1, true); }
};

TEST_F(HomeTabsNetTest, AGridLoadsShowsItsCardsAndOpensALevel) {
    reply("GET", "/api/levels/recent", 200, levelList({100001, 100002, 100003}));
    LevelGallery* gallery = add(LevelGallery::create({750, 1000}, LevelManager::getInstance().getRecents()));
    // Becoming active starts the download, so the reply has to be scripted before this call. The
    // loading view stands in until settle() lets the answer arrive.
    gallery->active();
    EXPECT_TRUE(gallery->getLoadingView()); // nothing cached yet
    settle();
    EXPECT_FALSE(gallery->getLoadingView());
    ASSERT_EQ(gallery->getGrid()->getItemCount(), 3);
    LevelWidget* first = gallery->getCard(0);
    EXPECT_EQ(first->getAuthorLabel()->getString(), "Created by Tessaly");
    EXPECT_EQ(first->getLikesLabel()->getString(), "3");
    EXPECT_EQ(first->getCommentsLabel()->getString(), "1");
    EXPECT_EQ(first->getFooterLabel()->getString(), "PLAY");
    EXPECT_EQ(first->getBackgroundName(), "stage/bg_gray.png");
    EXPECT_FALSE(first->getLoading()); // the picture came with the list
    EXPECT_EQ(gallery->getScreenName(), "recent");
    const auto views = host_.callsNamed("onScreenView");
    // The list is checked to be non-empty before back() is used on it, since back() on an empty
    // vector is undefined.
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back().args, (std::vector<std::string>{"recent"}));

    testsupport::tapNode(*app_, first);
    app_->tick();
    EXPECT_EQ(opened, (std::vector<int>{100001}));
    const auto events = host_.events();
    // The event carries the list's screen name, "recent", so plays can be told apart by the grid
    // they began from.
    EXPECT_NE(std::find(events.begin(), events.end(), "Hot_recent_puzzle_play"), events.end());
}

TEST_F(HomeTabsNetTest, EmptyAndFailedListsShowTheirCardsAndAFailureRetriesWhenTapped) {
    reply("GET", "/api/levels/my", 200, R"({"levels": []})");
    LevelGallery* mine = add(LevelGallery::create({750, 1000}, LevelManager::getInstance().getMyLevels()));
    mine->active();
    settle();
    // The same view slot serves an empty list and a failed one; isShowingFailure() tells them
    // apart. Here the server answered properly with no levels.
    ASSERT_TRUE(mine->getEmptyView());
    EXPECT_FALSE(mine->isShowingFailure());

    reply("GET", "/api/levels/hot", 500, "{}");
    LevelGallery* hot = add(LevelGallery::create({750, 1000}, LevelManager::getInstance().getTrending()));
    hot->active();
    settle();
    app_->advance(0.6);
    ASSERT_TRUE(hot->getEmptyView());
    EXPECT_TRUE(hot->isShowingFailure());
    EXPECT_FALSE(hot->getLoadingView());

    // The server is back: a tap on the card loads the list.
    reply("GET", "/api/levels/hot", 200, levelList({100005}));
    // The new reply takes the place of the 500 for the same path, so the request made by this tap
    // succeeds and the card gives way to the grid.
    testsupport::tapNode(*app_, hot->getEmptyView());
    app_->tick();
    settle();
    EXPECT_FALSE(hot->getEmptyView());
    EXPECT_EQ(hot->getGrid()->getItemCount(), 1);
}

TEST_F(HomeTabsNetTest, AChangeWhileHiddenShowsWhenTheGridIsNextShown) {
    reply("GET", "/api/levels/recent", 200, levelList({100001}));
    LevelDataSource* recent = LevelManager::getInstance().getRecents();
    LevelGallery* gallery = add(LevelGallery::create({750, 1000}, recent));
    gallery->active();
    settle();
    ASSERT_EQ(gallery->getGrid()->getItemCount(), 1);
    // From here the gallery is hidden. The download below goes straight to the data source, so the
    // list changes without the grid taking part.
    gallery->deactive();
    reply("GET", "/api/levels/recent", 200, levelList({100001, 100002}));
    recent->download();
    settle();
    EXPECT_EQ(gallery->getGrid()->getItemCount(), 1); // not before it shows
    // The hidden grid keeps its old single card and only notes that it is out of date; active()
    // acts on that note.
    EXPECT_TRUE(gallery->needsLoad());
    gallery->active();
    // There is no settle() after active(), so the second card comes from data the source already
    // holds and not from a new request.
    EXPECT_EQ(gallery->getGrid()->getItemCount(), 2);
    EXPECT_EQ(server.requestCount(), 2u); // shown within the minute: no third download
}

TEST_F(HomeTabsNetTest, FinishedCardsShowTheirTimeAndTheBadgeWhenFasterThanTheWorld) {
    reply("GET", "/api/levels/recent", 200, levelList({100001, 100002}));
    reply("GET", "/api/levels/100001/avgTime", 200, R"({"avg": 80})");
    reply("GET", "/api/levels/100002/avgTime", 200, R"({"avg": 20})");
    LevelDataSource* recent = LevelManager::getInstance().getRecents();
    LevelGallery* gallery = add(LevelGallery::create({750, 1000}, recent));
    gallery->active();
    settle();
    // Both levels are finished in 65 seconds. The world averages are 80 and 20, so the first is
    // faster than the world and earns the badge, while the second is slower.
    StateManager::getInstance().setFinished(recent->getLevels()[0].get(), 65.f, false);
    StateManager::getInstance().setFinished(recent->getLevels()[1].get(), 65.f, false);
    settle();
    // The cards are refreshed twice, with the server given time between, so that the second
    // refresh can use averages that arrived after the first.
    recent->notifyChanged();
    settle();
    recent->notifyChanged(); // the world times are known now
    // The cards are fetched after the last refresh, because a refresh may replace the widgets and
    // leave older pointers dangling.
    LevelWidget* fast = gallery->getCard(0);
    LevelWidget* slow = gallery->getCard(1);
    // 65 seconds is one minute and five seconds. A finished card shows this time in the footer,
    // where an unfinished one says PLAY.
    EXPECT_EQ(fast->getFooterLabel()->getString(), "01:05");
    EXPECT_TRUE(fast->getBadge());
    EXPECT_FALSE(slow->getBadge());
    EXPECT_EQ(fast->getBackgroundName(), "stage/bg_1.png");
    EXPECT_EQ(slow->getBackgroundName(), "stage/bg_2.png");
    EXPECT_EQ(LevelWidget::formatClearTime(0), "--:--");
    // The fraction is dropped, not rounded: 6000.9 becomes 6000 seconds, which is 100 minutes.
    // Minutes run past 99 and never turn into hours here, and a time of 0 prints dashes.
    EXPECT_EQ(LevelWidget::formatClearTime(6000.9f), "100:00");
}

TEST_F(HomeTabsNetTest, ThePopularPageShowsRecommendedArtists) {
    reply("GET", "/api/levels/hot", 200, levelList({100001}));
    reply("GET", "/api/user/re", 200, people({31, 32, 33}));
    PopularLevelGallery* popular = add(PopularLevelGallery::create({750, 1000}));
    popular->active();
    settle();
    ASSERT_TRUE(popular->getHeaderView());
    // The page makes two requests: the artists fill the header and the levels fill the grid. The
    // three artists do not add to the grid's item count, which stays at 1.
    EXPECT_EQ(popular->getHeaderView()->getCardCount(), 3);
    EXPECT_EQ(popular->getRecommended().size(), 3u);
    EXPECT_EQ(popular->getGrid()->getItemCount(), 1);
}

TEST_F(HomeTabsNetTest, TheMessagesPageIsMadeOnlyWhenFirstOpened) {
    reply("GET", "/api/levels/my", 200, R"({"levels": []})");
    reply("GET", "/api/messages", 200, R"({"messages": [
        {"type": 2, "content": "nice", "created_at": 1, "user": {"id": 5, "name": "Ana"}, "level": {"id": 100077}}]})");
    MineContent* mine = add(MineContent::create());
    mine->active();
    settle();
    EXPECT_TRUE(mine->getPage(0));
    // Page 2 has not been built, and the single request so far is the one for the player's levels,
    // so messages cost nothing until their title is tapped.
    EXPECT_FALSE(mine->getPage(2));
    EXPECT_EQ(server.requestCount(), 1u);
    testsupport::tapNode(*app_, mine->getTitle(2));
    app_->tick();
    settle();
    auto* messages = dynamic_cast<MessageListView*>(mine->getPage(2));
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->numOfCellsInSection(0), 1);
    EXPECT_FALSE(messages->getEmptyView());
    // The first page is hidden and not destroyed when another is chosen, so it can still be asked
    // for here.
    EXPECT_FALSE(mine->getPage(0)->isVisible());

    // A message whose level cannot be loaded leaves the player on the list.
    reply("GET", "/api/levels/100077/data", 404, "{}");
    // The message holds just the level's id, so opening it has to fetch the level first. The 404
    // means that nothing is opened and the running scene stays the same.
    messages->openMessage(0);
    settle();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene_.get());
}

TEST_F(HomeTabsNetTest, FansRefreshedWhileHiddenRefillWhenShownAndAreThenSeen) {
    reply("GET", "/api/user/following", 200, people({}));
    reply("GET", "/api/user/fans", 200, people({41}));
    FriendContent* friends = add(FriendContent::create());
    friends->active();
    settle();
    auto* following = dynamic_cast<FriendGallery*>(friends->getPage(0));
    ASSERT_TRUE(following);
    ASSERT_TRUE(following->getEmptyView()); // "FOLLOW SOMEONE"
    friends->selectPage(1);
    settle();
    auto* fans = dynamic_cast<FriendGallery*>(friends->getPage(1));
    ASSERT_TRUE(fans);
    // The first list of fans is the baseline that later ones are compared with, so fan 41 is not
    // marked as new.
    EXPECT_EQ(fans->getGrid()->getItemCount(), 1); // the first fans are not new
    friends->deactive();

    reply("GET", "/api/user/fans", 200, people({42, 41}));
    // Loaded while the page is hidden: the manager knows at once that fan 42 is new, but the grid
    // keeps its single card until it is shown.
    FriendManager::getInstance().loadFans();
    settle();
    EXPECT_EQ(fans->getGrid()->getItemCount(), 1);
    EXPECT_TRUE(FriendManager::getInstance().hasNew());
    // Showing the page first rebuilds the cards and then marks the fans as seen. In the opposite
    // order the new mark on fan 42 would be lost before it was ever drawn.
    friends->active();
    ASSERT_EQ(fans->getGrid()->getItemCount(), 2);
    EXPECT_TRUE(fans->getCard(0)->getNewMark()); // the card was made before the fans were seen
    // Fan 41 was in the earlier list, so of the two cards just the first, for 42, is marked.
    EXPECT_FALSE(fans->getCard(1)->getNewMark());
    EXPECT_FALSE(FriendManager::getInstance().hasNew());
}

TEST_F(HomeTabsNetTest, TheFriendsItemCountsNewFansAndNewLevelsUntilSeen) {
    // Home is built before any counts change, so the test sees the tab bar follow the manager
    // while on screen, not merely read it once when created.
    HomeScene* home = HomeScene::create();
    app_->runScene(home);
    app_->tick();
    reply("GET", "/api/user/fans", 200, people({41}));
    FriendManager::getInstance().loadFans();
    settle();
    EXPECT_EQ(home->getTabBar()->getRedPointText(), ""); // the first fans are not new
    reply("GET", "/api/user/fans", 200, people({42, 43, 41}));
    reply("GET", "/api/user/following", 200,
          json{{"users", {{{"id", 9}, {"name", "Ana"}, {"created_count", 3}}}}}.dump());
    FriendManager::getInstance().loadFans();
    FriendManager::getInstance().loadFollowing();
    settle();
    // Fans 42 and 43 are new and 41 was known, which gives 2. Ana has created 3 levels and none
    // has been seen, which gives 3 more.
    EXPECT_EQ(home->getTabBar()->getRedPointText(), "5"); // two fans, three levels
    FriendManager::getInstance().clearNewFans();
    // Clearing the fans takes away their 2 and leaves Ana's 3. No settle() is needed, so the bar
    // is told directly and not by way of the server.
    EXPECT_EQ(home->getTabBar()->getRedPointText(), "3");
}

TEST_F(HomeTabsNetTest, TheFollowButtonFollowsAtOnceAndUnfollowsAfterAskingAndSaysWhenItFails) {
    reply("POST", "/api/user/follow", 200, "{}");
    // Held by a reference for the whole test, since the button and the friend manager are both
    // asked about this same user at the end.
    eng::RefPtr<User> ana(User::fromJson({{"id", 9}, {"name", "Ana"}}));
    FollowButton* button = add(FollowButton::create(ana.get()));
    button->setPosition(375, 600);
    EXPECT_FALSE(button->showsFollowing());
    EXPECT_EQ(button->getText(), "Follow");
    testsupport::tapNode(*app_, button);
    app_->tick();
    settle();
    EXPECT_TRUE(button->showsFollowing());
    EXPECT_EQ(button->getText(), "Following");
    const auto events = host_.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Hot_player_follow"), events.end());

    reply("POST", "/api/user/unfollow", 500, "{}");
    // While following, toggle() puts up a dialog and sends nothing yet; the request goes out when
    // YES is tapped. The half second lets the dialog come up before the tap.
    button->toggle(); // asks first
    app_->advance(0.5);
    ConfirmDialog* dialog = nullptr;
    // The dialog is added to the running scene as a direct child, so it is found by type among the
    // scene's children.
    for (const auto& child : scene_->getChildren())
        if (auto* found = dynamic_cast<ConfirmDialog*>(child.get()))
            dialog = found;
    ASSERT_TRUE(dialog);
    testsupport::tapNode(*app_, dialog->getPanel()->getChildByTag(ConfirmDialog::kLeft)); // YES
    app_->tick();
    settle();
    EXPECT_TRUE(button->showsFollowing()); // the server said no
    EXPECT_TRUE(scene_->getChildByName(Toast::kName));
    // After the refusal the manager and the button must agree that Ana is still followed; the
    // toast is what tells the player that it failed.
    EXPECT_TRUE(FriendManager::getInstance().isFollowing(ana.get()));
}

TEST_F(HomeTabsNetTest, APlayersPageShowsTheirLevelsAndMarksThemSeen) {
    reply("GET", "/api/user/following", 200,
          json{{"users", {{{"id", 9}, {"name", "Ana"}, {"created_count", 2}}}}}.dump());
    FriendManager::getInstance().loadFollowing();
    settle();
    // The user comes from the manager's own following list, which is filled only once the reply
    // has been handled, so settle() has to come before this line.
    User* ana = FriendManager::getInstance().getFollowing()[0].get();
    EXPECT_EQ(FriendManager::getInstance().getNewCreationCount(ana), 2);
    reply("GET", "/api/user/9/levels", 200, levelList({100011, 100012}, 9));
    SceneStack::setHomeFactory([] { return eng::Scene::create(); });
    // Without a transition the profile is the running scene after one tick, so no time has to be
    // advanced before it is looked up.
    SceneStack::push<UserProfileScene>(kTransitionNone, 0.f, ana);
    app_->tick();
    settle();
    auto* page = dynamic_cast<UserProfileScene*>(app_->runningScene());
    ASSERT_TRUE(page);
    auto* gallery = dynamic_cast<LevelGallery*>(page->getGallery());
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->getGrid()->getItemCount(), 2);
    EXPECT_TRUE(page->getFollowButton()->showsFollowing());
    // Opening the page counts as visiting: the 2 new levels fall to 0 without the test calling
    // markVisited itself.
    EXPECT_EQ(FriendManager::getInstance().getNewCreationCount(ana), 0);
    SceneStack::setHomeFactory(nullptr);
}

TEST_F(HomeTabsNetTest, FriendsPageTitlesShowRedDotsUntilSeenAndTheListInvitesFriends) {
    reply("GET", "/api/user/following", 200,
          json{{"users", {{{"id", 9}, {"name", "Ana"}, {"created_count", 3}}}}}.dump());
    reply("GET", "/api/user/fans", 200, people({41}));
    // Loaded before the friends page exists, so that fan 41 is already the baseline and the fans
    // title starts without a dot.
    FriendManager::getInstance().loadFans(); // the first fans are all seen
    settle();
    FriendContent* friends = add(FriendContent::create());
    friends->active();
    settle();
    EXPECT_TRUE(friends->getTitle(0)->isRedPointShown()) << "Ana's three levels are new";
    EXPECT_FALSE(friends->getTitle(1)->isRedPointShown());

    // The list is headed by the invitation, which shares the player's invitation link.
    auto* following = dynamic_cast<FriendGallery*>(friends->getPage(0));
    ASSERT_TRUE(following);
    auto* invite = dynamic_cast<InviteHeader*>(following->getGrid()->getHeader());
    ASSERT_TRUE(invite);
    // The invitation belongs to the grid as its header and not to the cards, so it is reached
    // through getHeader().
    testsupport::tapNode(*app_, invite->getButton());
    app_->tick();
    const auto shares = host_.callsNamed("share");
    ASSERT_EQ(shares.size(), 1u);
    // Any argument of the share call may hold the link, so the check does not depend on the order
    // in which they are passed.
    EXPECT_NE(
        std::find_if(shares[0].args.begin(), shares[0].args.end(),
                     [](const std::string& arg) { return arg.find("invite?user=") != std::string::npos; }),
        shares[0].args.end());

    reply("GET", "/api/user/fans", 200, people({42, 41}));
    FriendManager::getInstance().loadFans();
    // The following page is the one on show, so fan 42 stays unseen and the second title gets its
    // dot. Choosing that page below is what clears it.
    settle();
    EXPECT_TRUE(friends->getTitle(1)->isRedPointShown()) << "a new fan";
    friends->selectPage(1); // seen
    settle();
    EXPECT_FALSE(friends->getTitle(1)->isRedPointShown());
    // Ana is the only person followed, so visiting her leaves no new levels and the first title
    // loses its dot at once.
    FriendManager::getInstance().markVisited(FriendManager::getInstance().getFollowing()[0].get());
    EXPECT_FALSE(friends->getTitle(0)->isRedPointShown());

    // An empty list has its own card and no invitation header.
    reply("GET", "/api/user/fans", 200, people({}));
    // The fans page is on show this time, so the empty reply reaches it directly, with no need to
    // hide and show it again.
    FriendManager::getInstance().loadFans();
    settle();
    auto* fans = dynamic_cast<FriendGallery*>(friends->getPage(1));
    ASSERT_TRUE(fans);
    EXPECT_TRUE(fans->getEmptyView());
    EXPECT_FALSE(fans->getGrid()->getHeader());
}

TEST_F(HomeTabsNetTest, AGridComesBackScrolledWhereItWasWithTheHomeState) {
    reply("GET", "/api/levels/my", 200,
          levelList({100001, 100002, 100003, 100004, 100005, 100006, 100007, 100008, 100009, 100010}, 1));
    HomeScene* home = HomeScene::create();
    app_->runScene(home);
    app_->tick();
    // Tab 2 holds a set of sub-pages, and its page 0 is the grid of the player's own levels, which
    // the reply above lists with author 1.
    home->setTab(2);
    settle();
    auto* mine = dynamic_cast<SubTabView*>(home->getTabContent(2));
    ASSERT_TRUE(mine);
    auto* created = dynamic_cast<LevelGallery*>(mine->getPage(0));
    ASSERT_TRUE(created);
    ASSERT_EQ(created->getGrid()->getItemCount(), 10);
    created->getGrid()->setScrollOffset(700.f);
    EXPECT_FLOAT_EQ(created->getGrid()->getScrollOffset(), 700.f);

    // Leaving home for another screen and coming back rebuilds it from its state.
    eng::RefPtr<SceneState> state(home->getState());
    eng::RefPtr<eng::Scene> again(state->restore());
    auto* back = dynamic_cast<HomeScene*>(again.get());
    ASSERT_TRUE(back);
    app_->runScene(back);
    app_->tick();
    settle();
    // The restored home is a new object, so its tab, page and grid are looked up again and not
    // reused from the old one.
    EXPECT_EQ(back->getCurrentTab(), 2);
    auto* restored =
        dynamic_cast<LevelGallery*>(dynamic_cast<SubTabView*>(back->getTabContent(2))->getPage(0));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->getGrid()->getItemCount(), 10);
    EXPECT_FLOAT_EQ(restored->getGrid()->getScrollOffset(), 700.f);

    // An offset restored before the cards are back is reached when they come; the player's own scroll
    // ends the wait.
    GalleryView* grid = GalleryView::create({750, 1000}, LevelWidget::size(), 2, 20);
    add(grid);
    grid->setScrollOffset(900.f);
    // With no items there is nothing to scroll, so the offset reads 0, but the wanted 900 is
    // remembered.
    EXPECT_FLOAT_EQ(grid->getScrollOffset(), 0.f);
    grid->reload(12, [](int) { return eng::Node::create(); });
    // Twelve items in two columns make six rows, tall enough for the remembered offset to be
    // reached, so reload() applies it without a second call.
    EXPECT_FLOAT_EQ(grid->getScrollOffset(), 900.f);
}

} // namespace
