// The comments dialog against a scripted game server: loading, posting, refused and failed comments.
#include "game/play/CommentsDialog.h"

#include "game/base/StringTable.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/model/LevelDataSourceType.h"
#include "game/play/CommentButton.h"
#include "game/play/CommentWidget.h"
#include "game/play/SendButton.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/PlayNetFixture.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// The number in the path is the id SetUp gives its level, so the two must change together for the
// scripted replies to be reached.
constexpr const char* kCommentsPath = "/api/levels/100005/comments";

// Each test scripts the server's replies, opens the dialog on level_ and then acts on its real
// controls. Requests complete in finishRequests(), so what a test checks before that call is the
// state in flight, and what it checks after it, usually with a tick as well, is the settled state.
class CommentsDialogNetTest : public testsupport::PlayNetFixture {
protected:
    // The level is looked up again by id after the append, so the tests work on the object the
    // Recent source itself hands out.
    void SetUp() override {
        PlayNetFixture::SetUp();
        scene_ = eng::Scene::create();
        app_.runScene(scene_.get());
        app_.tick();
        LevelDataSource* source = LevelManager::getInstance().getDataSource(LevelDataSourceType::Recent);
        eng::RefPtr<LevelData> level(LevelData::create(100005));
        source->append(level.get());
        level_ = source->findById(100005);
    }
    // Requests still under way are finished while the dialog, level and scene are held; the
    // references go before the base fixture is torn down.
    void TearDown() override {
        finishRequests();
        dialog_ = nullptr;
        level_ = nullptr;
        scene_ = nullptr;
        PlayNetFixture::TearDown();
    }

    // Serves these comments, newest first, each written `ago` seconds before now.
    void serveComments(const std::vector<std::pair<std::string, int>>& comments) {
        nlohmann::json list = nlohmann::json::array();
        const int64_t now = eng::Clock::nowSeconds();
        // The id steps down as each entry is built, and the braces are evaluated left to right, so
        // the user fields see the lowered value: the first comment has id 50, user id 79 and the
        // name "Player 49".
        int id = 50;
        for (const auto& [text, ago] : comments)
            list.push_back({{"id", id--},
                            {"content", text},
                            {"created_at", now - ago},
                            {"user", {{"id", 30 + id}, {"name", "Player " + std::to_string(id)}}}});
        const std::string body = nlohmann::json{{"comments", list}}.dump();
        // The reply is captured by value because the handler runs after this function has
        // returned.
        server.on("GET", kCommentsPath,
                  [body](const RecordedRequest&) { return LoopbackReply::json(200, body); });
    }
    // The ASSERT leaves only this helper on failure, not the calling test. On return the load has
    // been answered and half a second of app time has passed.
    void open() {
        dialog_ = CommentsDialog::show(level_.get());
        ASSERT_TRUE(dialog_);
        finishRequests();
        app_.advance(0.5);
    }
    // Items that are not comment rows are skipped, so an empty result means either no list or a
    // list without comments.
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        if (!dialog_->getList())
            return texts;
        for (const auto& item : dialog_->getList()->getItems())
            if (auto* row = dynamic_cast<CommentWidget*>(item.get()))
                texts.push_back(row->getTextLabel()->getString());
        return texts;
    }
    // Returns without waiting for the reply, which lets a test look at the button while the
    // comment is being sent.
    void publish(const std::string& text) {
        dialog_->getTextField()->setText(text);
        tap(dialog_->getSendButton());
    }
    // Counts POSTs to any path, refused attempts included, over the server's whole record.
    size_t posts() const {
        size_t count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.method == "POST" ? 1 : 0;
        return count;
    }
    bool shows(const std::string& text) const { return testsupport::showsText(scene_.get(), text); }

    eng::RefPtr<eng::Scene> scene_;
    eng::RefPtr<LevelData> level_;
    eng::RefPtr<CommentsDialog> dialog_;
};

} // namespace

TEST_F(CommentsDialogNetTest, LoadsTheCommentsNewestFirstAsPlainText) {
    serveComments({{"<b>so</b> cute [color=red]!", 30}, {"second", 90 * 60}});
    open();
    EXPECT_EQ(dialog_->getHeader()->getString(), "COMMENTS  2");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"<b>so</b> cute [color=red]!", "second"}));
    auto* first = dynamic_cast<CommentWidget*>(dialog_->getList()->getItems().at(0).get());
    auto* second = dynamic_cast<CommentWidget*>(dialog_->getList()->getItems().at(1).get());
    EXPECT_EQ(first->getAgeLabel()->getString(), "Just now");
    // 90 minutes are shown as whole hours, rounded down to 1.
    EXPECT_EQ(second->getAgeLabel()->getString(), "1 hours ago");
    EXPECT_EQ(first->getNameLabel()->getString(), "Player 49");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, kCommentsPath);

    // Loaded comments show again at once, without asking.
    dialog_->dismiss();
    app_.advance(0.5);
    open();
    EXPECT_EQ(rowTexts().size(), 2u);
    // The second open() also ran finishRequests(), so a repeated load would have raised this count
    // to 2.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(CommentsDialogNetTest, PostsTheTrimmedCommentAndShowsItFirst) {
    serveComments({});
    server.on("POST", kCommentsPath,
              [](const RecordedRequest&) { return LoopbackReply::json(200, R"({"id":77})"); });
    // The play screen's comment button follows the count.
    eng::RefPtr<CommentButton> button(CommentButton::createInGame(level_.get()));
    scene_->addChild(button.get());
    open();
    EXPECT_EQ(dialog_->getHeader()->getString(), "COMMENTS  0");
    EXPECT_TRUE(rowTexts().empty());
    EXPECT_EQ(button->getText(), "0");
    // Forgets the events recorded so far, so that the comparison after publishing sees only what
    // publishing reports.
    host_.clear();

    publish("   hi  ");
    EXPECT_TRUE(dialog_->getSendButton()->isSending());
    EXPECT_FALSE(dialog_->getSendButton()->isEnabled()) << "one comment in flight at a time";
    // The event is expected before the server has answered, so it marks the sending and not the
    // success.
    EXPECT_EQ(host_.events(), std::vector<std::string>{"DIY_stage_comment_published"});
    finishRequests();
    app_.tick();
    ASSERT_EQ(posts(), 1u);
    // The whole body is compared: the outer spaces are gone and no other field is sent.
    EXPECT_EQ(nlohmann::json::parse(server.requests().back().body), (nlohmann::json{{"content", "hi"}}));
    EXPECT_EQ(dialog_->getHeader()->getString(), "COMMENTS  1");
    EXPECT_EQ(rowTexts(), std::vector<std::string>{"hi"});
    EXPECT_EQ(dialog_->getTextField()->getText(), "");
    EXPECT_FALSE(dialog_->getSendButton()->isSending());
    EXPECT_EQ(level_->commentCount, 1);
    EXPECT_EQ(button->getText(), "1");
}

TEST_F(CommentsDialogNetTest, BlankAndTooLongCommentsAreNeverSent) {
    serveComments({});
    server.on("POST", kCommentsPath,
              [](const RecordedRequest&) { return LoopbackReply::json(200, R"({"id":1})"); });
    open();
    // 201 characters of two bytes each: over the limit by characters, not by bytes alone.
    std::string tooLong;
    for (int i = 0; i < 201; ++i)
        tooLong += "é";
    const struct {
        std::string text;
        bool sent;
        bool refused;
    } cases[] = {
        {"      ", false, false},
        {tooLong, false, true},
        {std::string(200, 'a'), true, false},
    };
    // Running total of the POSTs expected, since the server's record is not reset between cases:
    // 0, 0, then 1.
    size_t sent = 0;
    for (const auto& c : cases) {
        publish(c.text);
        finishRequests();
        app_.tick();
        sent += c.sent ? 1 : 0;
        EXPECT_EQ(posts(), sent) << c.text.size();
        // Blank text is dropped silently; only the overlong one brings up the message. Exactly 200
        // characters still pass.
        EXPECT_EQ(shows(L_STR(300)), c.refused) << c.text.size();
        if (!c.sent) {
            EXPECT_EQ(dialog_->getTextField()->getText(), c.text) << "the text stays to be edited";
        }
        app_.advance(2.0); // any message has gone
    }
    // Pins the wording, as the checks in the loop compare the dialog with the same table entry and
    // would accept any text there.
    EXPECT_EQ(L_STR(300), "A comment can have at most 200 characters");
}

TEST_F(CommentsDialogNetTest, AFailedPostKeepsTheTextForAnotherTry) {
    serveComments({{"first", 10}});
    server.on("POST", kCommentsPath, [](const RecordedRequest&) { return LoopbackReply::json(500, "{}"); });
    open();
    publish("lovely");
    finishRequests();
    app_.tick();
    EXPECT_TRUE(shows(L_STR(121)));
    EXPECT_EQ(dialog_->getTextField()->getText(), "lovely");
    EXPECT_FALSE(dialog_->getSendButton()->isSending());
    EXPECT_TRUE(dialog_->getSendButton()->isEnabled());
    // The count and the rows still hold only the loaded comment, so nothing is added ahead of the
    // server's consent.
    EXPECT_EQ(dialog_->getHeader()->getString(), "COMMENTS  1");
    EXPECT_EQ(rowTexts(), std::vector<std::string>{"first"});

    // The same text goes again once the server takes it.
    server.on("POST", kCommentsPath,
              [](const RecordedRequest&) { return LoopbackReply::json(200, R"({"id":3})"); });
    app_.advance(2.0);
    publish("lovely");
    finishRequests();
    app_.tick();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"lovely", "first"}));
    // The failed attempt counts as well: one POST answered with 500, one with 200.
    EXPECT_EQ(posts(), 2u);
}
