/*
 * Runs the built-in gallery in a headless app over a made-up packaged index of 60 levels, and
 * checks its row layout, card states, opening position and unlock animation. Data goes from zip
 * entries on the fake host through the level manager's data source into the gallery's cells, while
 * finished levels go in through the state manager. These managers are process-wide, so the fixture
 * resets them before and after a test. A test sets progress first, then shows the gallery, then
 * jumps to a row before asking for its cards, because a card is looked up through the cell that
 * holds it.
 */
#include "game/gallery/BuiltinGallery.h"

#include "game/big/BigEntry.h"
#include "game/big/BigLevelCell.h"
#include "game/gallery/BuiltinGalleryView.h"
#include "game/gallery/BuiltinLevelRow.h"
#include "game/gallery/GalleryEntry.h"
#include "game/gallery/LevelWidget2.h"
#include "game/gallery/SectionHeader.h"
#include "game/gallery/UnlockScene.h"
#include "game/library/BigLevel.h"
#include "game/library/BigLevelStore.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/storage/DbHelper.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/LevelThumb2.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Toast.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"

#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace game;
using nlohmann::json;
using View = BuiltinGalleryView;

namespace {

// The level at zero-based index i has id kFirstId + i and the name "L" followed by i + 1, so index
// 13 is id 14, named L14.
constexpr int kFirstId = 1;

struct BuiltinGallerySceneTest : testsupport::ShellSceneFixture {
    void SetUp() override {
        ShellSceneFixture::SetUp();
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist");
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/gallery.plist");
        // Levels and database left by an earlier test are dropped before the new index is written.
        // The tests then reach the levels through source(), after all the entries are in place.
        LevelManager::unload();
        DbHelper::close();
        StateManager::getInstance().loadLocalUserData();
        setLevelCount(60);
        // The handler captures this fixture and writes to its vector, so TearDown has to uninstall
        // it; a tap in a later test would otherwise write to a destroyed object.
        LevelOpener::install([this](LevelData* level) { opened.push_back(level->id); });
        SceneStack::setHomeFactory([] { return eng::Scene::create(); });
    }
    void TearDown() override {
        // Both callbacks are taken out before the scene stack is cleared and the levels are
        // unloaded, so neither can run during or after the rest of the teardown.
        LevelOpener::install(nullptr);
        SceneStack::setHomeFactory(nullptr);
        BuiltinGallery::setFirstBigPuzzleToDo(nullptr);
        SceneStack::clear();
        LevelManager::unload();
        DbHelper::close();
        ShellSceneFixture::TearDown();
        StateManager::getInstance().loadLocalUserData();
    }
    // The packaged index with `count` levels, ids from 1; every picture one cell.
    void setLevelCount(int count) {
        json index = json::array();
        for (int i = 0; i < count; ++i) {
            index.push_back({{"id", kFirstId + i}, {"name", "L" + std::to_string(i + 1)}});
            host.setZipEntry("builtin.dat", std::to_string(kFirstId + i),
                             json::to_msgpack(json{{"shapes", {{{1, 1, 3}}}}}));
        }
        // The index goes in last, under its own entry name, next to one entry per level named by
        // the level's id. Index and pictures are both MessagePack.
        host.setZipEntry("builtin.dat", "index", json::to_msgpack(index));
    }
    // Asked for again at each use instead of being kept, since unload() in SetUp and TearDown
    // would leave a stored pointer stale.
    BuiltinDataSource* source() { return LevelManager::getInstance().getKPQLevels(); }
    // Finishes the first `count` levels as the puzzle scene does (the last one newly).
    void finish(int count, bool lastIsNew = false) {
        // setFinished leaves a "just finished" record in the source, which would steer where the
        // gallery opens, so it is wiped after each level. With count 6 and lastIsNew true it is
        // wiped for indexes 0 to 4 and kept for 5. Repeated calls start again from index 0, so
        // finish(12) after finish(6) finishes the first six twice.
        for (int i = 0; i < count; ++i) {
            LevelData* level = source()->getLevels()[size_t(i)].get();
            StateManager::getInstance().setFinished(level, 30.f, false);
            if (!lastIsNew || i + 1 < count)
                source()->clearLastFinish();
        }
    }
    // A null state opens the gallery with no saved place to return to. The tick after runScene
    // lets the scene start and run a frame before a test looks at its cells.
    BuiltinGallery* show(BuiltinGalleryState* state = nullptr) {
        BuiltinGallery* gallery = BuiltinGallery::create(state);
        app->runScene(gallery);
        app->tick();
        return gallery;
    }
    // Six levels make a section and two share a row. Index 20 is section 3, position 2, so row 2,
    // left card; index 5 is section 0, position 5, so row 4, right card, because the big puzzle
    // takes row 3. The result is null when the row has no cell at the moment or the cell is of
    // another type, which is why tests jump to the row first.
    LevelWidget2* card(BuiltinGallery* gallery, int index) {
        const int section = index / 6, position = index % 6;
        auto* row = dynamic_cast<BuiltinLevelRow*>(
            gallery->getView()->getCellAt(section, View::rowOfPosition(section, position)));
        return row ? row->getCard(position % 2) : nullptr;
    }

    // Ids of the levels handed to LevelOpener, in the order they were opened; a tap that opens
    // nothing leaves it as it was.
    std::vector<int> opened;
};

TEST_F(BuiltinGallerySceneTest, SectionsWithAndWithoutABigPuzzleHaveTheirRows) {
    using K = View::RowKind;
    // The first seven sections have a big puzzle as row 3; their last two levels sit in row 4.
    EXPECT_EQ(View::rowCount(0), 5);
    // Sections 6 and 7 are the two sides of the boundary: the last with a big puzzle and the first
    // without.
    EXPECT_EQ(View::rowCount(6), 5);
    EXPECT_EQ(View::rowCount(7), 4);
    const std::vector<K> withBig{K::Header, K::Level, K::Level, K::BigPuzzle, K::Level};
    const std::vector<K> withoutBig{K::Header, K::Level, K::Level, K::Level};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(View::rowKind(2, r), withBig[size_t(r)]) << r;
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(View::rowKind(8, r), withoutBig[size_t(r)]) << r;
    struct Case {
        int section, row, first;
    };
    // The last pair of levels starts at position 4 in both shapes, but in row 4 under a big puzzle
    // and in row 3 without one. The two lookups must be inverses: both positions of a row lead
    // back to it.
    for (Case c : {Case{0, 1, 0}, Case{0, 2, 2}, Case{0, 4, 4}, Case{8, 1, 0}, Case{8, 2, 2}, Case{8, 3, 4}}) {
        EXPECT_EQ(View::firstPositionOfRow(c.section, c.row), c.first) << c.section << "/" << c.row;
        EXPECT_EQ(View::rowOfPosition(c.section, c.first), c.row);
        EXPECT_EQ(View::rowOfPosition(c.section, c.first + 1), c.row);
    }
    EXPECT_FLOAT_EQ(View::rowHeight(0, 0), 118.f);
    EXPECT_FLOAT_EQ(View::rowHeight(0, 1), 362.f);
    // Row 3 is 707 high in section 0, where it is the big puzzle, and 362 in section 8, where it
    // is a pair of cards, so a height needs the section as well as the row.
    EXPECT_FLOAT_EQ(View::rowHeight(0, 3), 707.f);
    EXPECT_FLOAT_EQ(View::rowHeight(8, 3), 362.f);

    // The view over 60 levels: ten sections, headers and rows where the shape says.
    BuiltinGallery* gallery = show();
    EXPECT_EQ(gallery->getView()->numOfSections(), 10);
    gallery->getView()->jumpToItem(0, 0);
    app->tick();
    EXPECT_NE(dynamic_cast<SectionHeader*>(gallery->getView()->getCellAt(0, 0)), nullptr);
    EXPECT_TRUE(isBigLevelCell(gallery->getView()->getCellAt(0, 3)));
    // Cards 4 and 5 sit in row 4, below the tall puzzle, so the view moves down to bring that row
    // in before they are asked for.
    gallery->getView()->jumpToItem(0, 3);
    app->tick();
    ASSERT_TRUE(card(gallery, 4));
    EXPECT_EQ(card(gallery, 4)->getLevel(), source()->getLevel(0, 4));
    EXPECT_EQ(card(gallery, 5)->getLevel(), source()->getLevel(0, 5));
}

TEST_F(BuiltinGallerySceneTest, CardsPrintEnglishOrdinals) {
    struct Case {
        int index;
        const char* suffix;
    };
    // The index is zero-based and the printed number is one more. Indexes 10, 11 and 12 print
    // 11th, 12th and 13th despite their last digits, and 110 prints 111th, while 20 and 100 give
    // 21st and 101st.
    for (Case c : {Case{0, "st"}, Case{1, "nd"}, Case{2, "rd"}, Case{3, "th"}, Case{10, "th"}, Case{11, "th"},
                   Case{12, "th"}, Case{20, "st"}, Case{21, "nd"}, Case{22, "rd"}, Case{100, "st"}, Case{110, "th"}})
        EXPECT_EQ(LevelWidget2::ordinalSuffix(c.index), c.suffix) << c.index;

    finish(18); // sections 0 to 3 open
    SceneStack::clear();
    BuiltinGallery* gallery = show();
    // Index 20 is position 2 of section 3, which lies in that section's row 2.
    gallery->getView()->jumpToItem(3, 2);
    app->tick();
    LevelWidget2* twentyFirst = card(gallery, 20);
    ASSERT_TRUE(twentyFirst);
    ASSERT_TRUE(twentyFirst->getOrdinal());
    EXPECT_EQ(twentyFirst->getOrdinal()->getString(), "21");
    EXPECT_EQ(twentyFirst->getSuffix()->getString(), "st");
    // An open, unfinished card has the bg_0 background; the next test shows finished cards with
    // numbered ones.
    EXPECT_EQ(twentyFirst->getBackgroundName(), "gallery/bg_0.png");
}

TEST_F(BuiltinGallerySceneTest, LocksVideoMarksAndFinishedCards) {
    finish(6); // section 0 done; sections 1 open, 2 shut
    BuiltinGallery* gallery = show();
    auto& view = *gallery->getView();

    view.jumpToItem(0, 1);
    app->tick();
    LevelWidget2* first = card(gallery, 0);
    // A finished card shows its picture and name in place of the ordinal, and has no lock.
    EXPECT_FALSE(first->getOrdinal());
    EXPECT_FALSE(first->getLock());
    ASSERT_TRUE(first->getThumb());
    EXPECT_EQ(first->getNameLabel()->getString(), "L1");
    EXPECT_EQ(first->getBackgroundName(), "gallery/bg_1.png");
    // The background changes with the card: index 0 has bg_1 and index 3 has bg_4.
    EXPECT_EQ(card(gallery, 3)->getBackgroundName(), "gallery/bg_4.png");

    view.jumpToItem(2, 1);
    app->tick();
    LevelWidget2* shut = card(gallery, 12);
    ASSERT_TRUE(shut);
    EXPECT_TRUE(shut->getLock());
    EXPECT_FALSE(shut->getOrdinal());
    EXPECT_FALSE(shut->getMark());
    // The title sets finished levels against the number of levels that come before the section.
    // Six are finished, so section 2 with 12 before it reads 6/12 and section 1 with 6 before it
    // reads 6/6. Section 0 has none before it and gets a name instead.
    EXPECT_EQ(SectionHeader::titleOf(source(), 2), "6/12");
    EXPECT_EQ(SectionHeader::titleOf(source(), 0), "MY GALLERY");
    EXPECT_EQ(SectionHeader::titleOf(source(), 1), "6/6");

    // A tap on a shut section's card says how many are left and opens nothing.
    testsupport::tapNode(*app, shut);
    app->tick();
    eng::Node* toast = eng::Director::getInstance()->getRunningScene()->getChildByName(Toast::kName);
    ASSERT_TRUE(toast);
    EXPECT_TRUE(opened.empty());

    // Open section: positions 2 and 5 of the third section on need a video; finishing section 1 opens it.
    finish(12);
    source()->clearLastFinish();
    SceneStack::clear();
    gallery = show();
    gallery->getView()->jumpToItem(2, 1);
    app->tick();
    // Index 14 is position 2 of section 2 and carries the video mark. Index 13, at position 1, has
    // none, so a tap opens it directly and its id, 14, is what gets recorded.
    EXPECT_TRUE(card(gallery, 14)->getMark());
    EXPECT_FALSE(card(gallery, 13)->getMark());
    EXPECT_TRUE(card(gallery, 13)->getOrdinal());
    testsupport::tapNode(*app, card(gallery, 13));
    app->tick();
    EXPECT_EQ(opened, (std::vector<int>{kFirstId + 13}));
}

TEST_F(BuiltinGallerySceneTest, AFinishedLevelOfAShutSectionShowsNoLock) {
    StateManager::getInstance().setFinished(source()->getLevels()[14].get(), 20.f, false);
    source()->clearLastFinish();
    // Level 14 belongs to section 2, which stays shut while section 1 is unfinished. Without this
    // check, a card with no lock would prove nothing.
    ASSERT_TRUE(source()->isSectionLocked(2));
    BuiltinGallery* gallery = show();
    gallery->getView()->jumpToItem(2, 2);
    app->tick();
    LevelWidget2* finished = card(gallery, 14);
    EXPECT_FALSE(finished->getLock());
    EXPECT_TRUE(finished->getThumb());
    // Index 15 shares the row with the finished card and keeps its lock, so the lock is decided
    // per level and not for the section as a whole.
    EXPECT_TRUE(card(gallery, 15)->getLock());
}

TEST_F(BuiltinGallerySceneTest, OpeningPositionRules) {
    // A new player: the first level's row.
    auto opening = BuiltinGallery::openingFor(source(), false, BuiltinDataSource::kBigPuzzleCount);
    EXPECT_EQ(opening.section, 0);
    EXPECT_EQ(opening.row, 1);

    // Sections 0 to 2 done and part of 3: the first unfinished level, level 21 (section 3, position 2).
    finish(20);
    source()->clearLastFinish();
    opening = BuiltinGallery::openingFor(source(), false, BuiltinDataSource::kBigPuzzleCount);
    EXPECT_EQ(opening.section, 3);
    EXPECT_EQ(opening.row, 2);
    EXPECT_FALSE(opening.restoreOffset);
    // A big puzzle of an earlier section still to do wins; one of this section or later does not.
    opening = BuiltinGallery::openingFor(source(), false, 1);
    // Puzzle 1 comes before section 3, where the next level is, so the gallery opens on row 3 of
    // section 1, the big puzzle's row.
    EXPECT_EQ(opening.section, 1);
    EXPECT_EQ(opening.row, 3);
    opening = BuiltinGallery::openingFor(source(), false, 3);
    EXPECT_EQ(opening.section, 3);
    EXPECT_EQ(opening.row, 2);
    // With a saved offset the player comes back where they left.
    opening = BuiltinGallery::openingFor(source(), true, 1);
    // The call still passes puzzle 1 as to do, so the saved offset also outranks an earlier big
    // puzzle.
    EXPECT_TRUE(opening.restoreOffset);

    // A level just finished wins over the saved offset: its row, and the section it opened.
    StateManager::getInstance().setFinished(source()->getLevels()[20].get(), 30.f, false);
    // The finish record is left in place here, unlike above, because it is what openingFor reads.
    // Index 20 does not complete section 3, so no section is being unlocked and unlockingSection
    // is -1.
    opening = BuiltinGallery::openingFor(source(), true, 1);
    EXPECT_FALSE(opening.restoreOffset);
    EXPECT_EQ(opening.section, 3);
    EXPECT_EQ(opening.row, 2);
    EXPECT_EQ(opening.unlockingSection, -1);

    // The gallery applies them: the row of the last finished level is at the top, and the record is gone.
    BuiltinGallery* gallery = show(BuiltinGalleryState::create({0, 0}));
    EXPECT_FALSE(source()->hasNewFinished());
    // The saved state is at {0, 0}, yet a cell of section 3 is there, so the finished level
    // decided the position.
    EXPECT_TRUE(gallery->getView()->getCellAt(3, 2));
    // Everything finished: the last section's last row.
    finish(60);
    source()->clearLastFinish();
    opening = BuiltinGallery::openingFor(source(), false, BuiltinDataSource::kBigPuzzleCount);
    // Sixty levels fill sections 0 to 9. Section 9 has no big puzzle and so four rows, the last of
    // them row 3.
    EXPECT_EQ(opening.section, 9);
    EXPECT_EQ(opening.row, 3);
}

TEST_F(BuiltinGallerySceneTest, FinishingASectionScrollsToTheNextAndUnlocksItsCards) {
    finish(11);
    source()->clearLastFinish();
    // Index 11 is the last level of section 1. Finishing it with the record kept is what makes
    // section 2 the one being unlocked.
    StateManager::getInstance().setFinished(source()->getLevels()[11].get(), 30.f, false);
    ASSERT_EQ(source()->getUnlockingSection(), 2);
    // Section 2's big puzzle: a two-cell picture in one slice.
    const nlohmann::json big = {{"w", 2},         {"h", 1},
                                {"frames", 1},    {"speed", 0.5},
                                {"palette", {0xFFE04040u}}, {"bitmap", {1, 1}},
                                {"slices", {{{"color", 0xFFB0B8C8u}, {"slices", {{0, 0, 1, 0}}}}}},
                                {"desc", {{"en", "Two cells"}, {"zh", "两格"}}}};
    eng::RefPtr<BigLevel> bigPuzzle = BigLevel::fromMsgPack(2, json::to_msgpack(big), false);
    ASSERT_TRUE(bigPuzzle);
    // The puzzle is in the store before the gallery is built, so the cell in section 2 can show
    // this very object, which is checked by pointer below.
    BigLevelStore::shared().put(2, bigPuzzle.get());
    BuiltinGallery* gallery = show(BuiltinGalleryState::create({0, 0}));
    EXPECT_EQ(gallery->getOpening().unlockingSection, 2);
    // The finished card lands from twice its size.
    LevelWidget2* justFinished = card(gallery, 11);
    ASSERT_TRUE(justFinished && justFinished->getThumb());
    EXPECT_FLOAT_EQ(justFinished->getThumb()->getScale(), 2.f);
    // The checks follow one timeline from here: the picture has landed at 0.5 s, the scroll is
    // over at 0.95 s, and the unlocking begins by 1.05 s. The ordinal is still at scale 0 at 1.25
    // s and full size at 1.75 s. Changing one step moves all the later ones.
    app->advance(0.5);
    EXPECT_FLOAT_EQ(justFinished->getThumb()->getScale(), 1.f);

    app->advance(0.45); // scrolled to section 2; its cards still locked
    LevelWidget2* opening = card(gallery, 12);
    ASSERT_TRUE(opening);
    EXPECT_TRUE(opening->getLock());
    // The section's big puzzle, in view below its cards, keeps its lock too.
    auto* bigCell = dynamic_cast<BigLevelCell*>(gallery->getView()->getCellAt(2, 3));
    ASSERT_TRUE(bigCell);
    EXPECT_EQ(bigCell->getLevel(), bigPuzzle.get());
    EXPECT_TRUE(bigCell->isLocked());
    EXPECT_TRUE(bigCell->getLockIcon()->isVisible());
    EXPECT_FALSE(bigCell->getPlayButton()->isVisible());
    app->advance(0.1); // 1.05 s: the unlocking animation runs
    app->advance(0.2);
    // The lock is gone before the ordinal grows: at this moment the label exists but has scale 0.
    EXPECT_FALSE(opening->getLock());
    ASSERT_TRUE(opening->getOrdinal());
    EXPECT_FLOAT_EQ(opening->getOrdinal()->getScale(), 0.f);
    app->advance(0.5);
    EXPECT_FLOAT_EQ(opening->getOrdinal()->getScale(), 1.f);
    EXPECT_FALSE(source()->hasNewFinished());
    // The big puzzle's lock has popped off: its picture and play button show.
    EXPECT_FALSE(bigCell->isLocked());
    EXPECT_FALSE(bigCell->getLockIcon()->isVisible());
    EXPECT_TRUE(bigCell->getPlayButton()->isVisible());
}

TEST_F(BuiltinGallerySceneTest, EntryOpensTheGalleryAndBackReturns) {
    // A plain scene runs first, so the gallery has something beneath it to go back to.
    app->runScene(eng::Scene::create());
    app->tick();
    openBuiltinGallery();
    app->advance(0.5);
    auto* gallery = dynamic_cast<BuiltinGallery*>(app->runningScene());
    ASSERT_TRUE(gallery);
    testsupport::tapNode(*app, gallery->getBackButton());
    app->advance(0.5);
    EXPECT_FALSE(dynamic_cast<BuiltinGallery*>(app->runningScene()));
}

TEST_F(BuiltinGallerySceneTest, UnlockOfferFadesInAndCloses) {
    // The reference keeps the level alive while the offer scene is pushed, shown and closed.
    eng::RefPtr<LevelData> level(source()->getLevels()[14]);
    app->runScene(eng::Scene::create());
    app->tick();
    SceneStack::push<UnlockScene>(kTransitionDelay, 0.2f, level.get());
    app->advance(0.3);
    auto* offer = dynamic_cast<UnlockScene*>(app->runningScene());
    ASSERT_TRUE(offer);
    // At 0.3 s the 0.2 s delay is over and the scene is running, but its content is still fully
    // transparent. At 0.9 s it is opaque.
    EXPECT_EQ(offer->getContent()->getOpacity(), 0);
    app->advance(0.6);
    EXPECT_EQ(offer->getContent()->getOpacity(), 255);
    EXPECT_EQ(offer->getUnlockButton()->getText(), "UNLOCK");
    testsupport::tapNode(*app, offer->getCloseButton());
    app->advance(0.5);
    // Half a second after the tap the offer is still closing and its pointer can be used. A second
    // later the test asks the app for the running scene instead, as the offer may no longer exist.
    EXPECT_TRUE(offer->isClosing());
    app->advance(1.0);
    EXPECT_FALSE(dynamic_cast<UnlockScene*>(app->runningScene()));
}

} // namespace
