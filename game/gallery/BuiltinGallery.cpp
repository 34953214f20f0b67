/*
 * Builds the built-in gallery scene and decides where its table opens. initWithState creates the
 * table, backdrop and buttons, loads the rows, then calls applyOpening, which gets a place from
 * openingFor and jumps there. A just-finished level is used once: it steers the opening, and
 * clearLastFinish then drops it at once, after the unlock animation, or on exit, whichever comes
 * first. Between onEnter and onExit the scene listens to the level list and reloads the table on a
 * change. getState keeps the scroll offset, which a later create turns back into a position.
 */
#include "game/gallery/BuiltinGallery.h"

#include "game/base/Sounds.h"
#include "game/big/BigEntry.h"
#include "game/gallery/BuiltinGalleryView.h"
#include "game/gallery/LevelWidget2.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelManager.h"
#include "game/ui/Align.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/KPQButton.h"
#include "game/ui/HoledBackdrop.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace game {

namespace {

// Created on first use, so it is ready however early setFirstBigPuzzleToDo is called, and it stays
// valid through program exit.
std::function<int()>& firstBigPuzzleQuery() {
    static auto* query = new std::function<int()>(); // never destroyed
    return *query;
}

} // namespace

BuiltinGalleryState* BuiltinGalleryState::create(eng::Vec2 offset) {
    auto* state = new BuiltinGalleryState();
    state->offset = offset;
    state->autorelease();
    return state;
}

// Passing itself on is what makes applyOpening see a saved offset: create treats a non-null state
// as one.
eng::Scene* BuiltinGalleryState::restore() {
    return BuiltinGallery::create(this);
}

void BuiltinGallery::setFirstBigPuzzleToDo(std::function<int()> query) {
    firstBigPuzzleQuery() = std::move(query);
}

// The rules run in order of priority: a new finish beats a saved offset, which beats the default
// level. A null source or an empty list gives the default Opening, with no section unlocking.
BuiltinGallery::Opening BuiltinGallery::openingFor(BuiltinDataSource* source, bool hasSavedOffset,
                                                   int firstBigPuzzleToDo) {
    Opening opening;
    const int sections = source ? source->getSectionCount() : 0;
    if (sections == 0)
        return opening;
    if (source->hasNewFinished()) {
        auto [section, position] = source->getLastFinishIndex();
        opening.section = section;
        opening.row = BuiltinGalleryView::rowOfPosition(section, position);
        opening.unlockingSection = source->getUnlockingSection();
        return opening;
    }
    if (hasSavedOffset) {
        opening.restoreOffset = true;
        return opening;
    }
    // With nothing left to do the default index may lie past the last section, so it is pulled
    // back before it is used as a row.
    auto [section, position] = source->getDefaultIndex();
    if (section >= sections) { // everything finished: the last row of the last section
        section = sections - 1;
        position = BuiltinDataSource::kSectionSize - 1;
    }
    // Big puzzle n sits in section n, and only one from an earlier section diverts the opening.
    // With the default level in section 3 and big puzzle 1 unfinished, the table opens at section
    // 1, row 3; with the default level in section 1 it stays there, as 1 < 1 fails. The value
    // kBigPuzzleCount, meaning none, is refused by hasBigPuzzle.
    if (section >= 1 && firstBigPuzzleToDo < section && BuiltinGalleryView::hasBigPuzzle(firstBigPuzzleToDo)) {
        opening.section = firstBigPuzzleToDo;
        opening.row = 3;
        return opening;
    }
    opening.section = section;
    opening.row = BuiltinGalleryView::rowOfPosition(section, position);
    return opening;
}

// A failed init releases the only reference, which deletes the half-built scene; on success
// autorelease hands it to the caller.
BuiltinGallery* BuiltinGallery::create(BuiltinGalleryState* state) {
    auto* scene = new BuiltinGallery();
    if (!scene->initWithState(state)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

BuiltinGallery::~BuiltinGallery() {
    if (listening_ && source_)
        source_->removeListener(this);
}

bool BuiltinGallery::initWithState(BuiltinGalleryState* state) {
    if (!Scene::init())
        return false;
    const eng::Size screen = getScreenSize();
    source_ = LevelManager::getInstance().getKPQLevels();

    view_ = BuiltinGalleryView::create(screen, source_);
    if (!view_)
        return false;
    view_->setAnchorPoint({0.f, 0.f});
    view_->setPosition(0, 0);
    addChild(view_);
    // Drawn around the cards' faces, which it finds in the list every frame.
    backdrop_ = HoledBackdrop::create(eng::Color4B::fromArgb(kBackgroundColor), screen);
    backdrop_->setFaces(view_);
    backdrop_->setCoversScreen(true);
    addChild(backdrop_, -10);

    back_ = KPQButton::create("gallery/btn_back.png");
    back_->setContentSize({100, 100});
    back_->setPosition(50, screen.height - 50);
    back_->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        SceneStack::back();
    });
    addChild(back_, kZButtons);

    // The badge is optional: the scene still opens without it when create gives null.
    coins_ = CoinHudButton::create();
    if (coins_) {
        addChild(coins_, kZButtons);
        Align(coins_).rightMargin(14).topMargin(22);
    }

    // The rows are loaded before applyOpening, which moves the table to one of them.
    view_->reloadData();
    applyOpening(state != nullptr, state ? state->offset : eng::Vec2());

    SceneStack::backOnBackKey(this);
    return true;
}

void BuiltinGallery::applyOpening(bool hasSavedOffset, eng::Vec2 offset) {
    const auto& query = firstBigPuzzleQuery();
    const int bigToDo = query ? query() : BuiltinDataSource::kBigPuzzleCount;
    opening_ = openingFor(source_, hasSavedOffset, bigToDo);
    // Set before anything is scheduled, so that onExit can tell whether the finish still has to be
    // cleared.
    finishPending_ = true;
    if (opening_.restoreOffset)
        view_->jumpToInnerContainerPosition(offset);
    else if (view_->numOfSections() > 0)
        jumpToRow(opening_.section, opening_.row);
    // At 0.5 s the table scrolls to the opening section and at 1 s its cards and big puzzle play
    // their unlocking. The finish is cleared only after that, because cellAtIndex asks for the
    // unlocking section to keep a big puzzle locked.
    if (opening_.unlockingSection >= 0) {
        const int section = opening_.unlockingSection;
        scheduleOnce([this, section](float) { view_->scrollToItemTop(section, 0); }, kUnlockScrollDelay,
                     "unlock_scroll");
        scheduleOnce(
            [this, section](float) {
                view_->forEachVisibleCard([this, section](LevelWidget2* card) {
                    if (source_->getSection(card->getLevel()) == section)
                        card->showUnlockingAnimation(0.f);
                });
                view_->forEachVisibleBigCell([section](int cellSection, TableViewCell* cell) {
                    if (cellSection == section)
                        showBigLevelCellUnlocking(cell, 0.f);
                });
                clearLastFinish();
            },
            kUnlockItemsDelay, "unlock_items");
        // Cards that scroll into view before the animation still show their locks.
        return;
    }
    clearLastFinish();
}

void BuiltinGallery::jumpToRow(int section, int row) {
    // The first row of a section comes with its header; the row stands below the top margin, clear of
    // the back button and the coin badge.
    view_->jumpToItem(section, row == 1 ? 0 : row);
    // Shifts the container 72 points from where jumpToItem left it, clamped so that a row near an
    // end of the list does not drag the table out of range.
    const eng::Vec2 at = view_->getInnerContainerPosition();
    view_->jumpToInnerContainerPosition(
        view_->clampContainerPosition({at.x, at.y - BuiltinGalleryView::kTopMargin}));
}

void BuiltinGallery::clearLastFinish() {
    if (source_)
        source_->clearLastFinish();
    finishPending_ = false;
}

SceneState* BuiltinGallery::getState() {
    return BuiltinGalleryState::create(view_->getInnerContainerPosition());
}

// The flag keeps a repeated enter from registering twice and pairs each addListener with one
// removeListener.
void BuiltinGallery::onEnter() {
    Scene::onEnter();
    if (source_ && !listening_) {
        source_->addListener(this);
        listening_ = true;
    }
}

// If the player leaves within the first second, the scheduled clearing has not run, so the finish
// is dropped here and does not steer the next opening.
void BuiltinGallery::onExit() {
    if (finishPending_)
        clearLastFinish();
    if (source_ && listening_) {
        source_->removeListener(this);
        listening_ = false;
    }
    Scene::onExit();
}

void BuiltinGallery::onLevelDataChanged() {
    view_->reloadData();
}

} // namespace game
