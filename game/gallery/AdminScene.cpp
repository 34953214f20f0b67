/*
 * Shows the administrator's level lists as tabbed pages under a navigation bar. The scene places
 * one tab view low enough to clear the bar, and that view makes a level grid for a page from the
 * matching LevelManager source. For the navigation history only the current page number is saved,
 * and restoring builds a new scene on that page. The scene can also poll the shown list until a
 * wanted level has arrived and then open its tools.
 */
#include "game/gallery/AdminScene.h"

#include "game/base/StringTable.h"
#include "game/gallery/AdminToolsDialog.h"
#include "game/gallery/LevelGallery.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <memory>

namespace game {
namespace {

constexpr int kTitleText = 766; // "ADMINISTRATOR"

} // namespace

AdminContent* AdminContent::create(float shift) {
    auto* content = new AdminContent();
    // Set before initWithTitles, so that getBottomInset gives the right value if it is asked
    // during the set-up.
    content->shift_ = shift;
    if (!content->initWithTitles({767, 768, 769})) { // "GALLERY", "REPORTED", "DAILY POOL"
        content->release();
        return nullptr;
    }
    content->autorelease();
    return content;
}

float AdminContent::getBottomInset() const {
    // The scene moves this view down by shift_, so the inset grows by as much: with a shift of 30
    // it is the safe area plus 50 inside the view, which is the safe area plus 20 on the screen.
    return getSafeBottom() + 20.f + shift_;
}

eng::Node* AdminContent::createContent(int index) {
    // The order has to match the titles given in create(), since the page index picks from both.
    static const LevelDataSourceType kTypes[] = {LevelDataSourceType::Admin, LevelDataSourceType::Spam,
                                                 LevelDataSourceType::Legacy};
    if (index < 0 || index >= 3)
        return nullptr;
    LevelDataSource* source = LevelManager::getInstance().getDataSource(kTypes[index]);
    if (!source)
        return nullptr;
    return LevelGallery::create(getPageSize(), source, false);
}

AdminScene* AdminScene::create(int page) {
    auto* scene = new AdminScene();
    if (!scene->initWithPage(page)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool AdminScene::initWithPage(int page) {
    // Without an administrator build nothing is constructed, and create() returns null, as does a
    // restore() that goes through it.
    if (!LevelManager::isAdminBuild() || !Scene::init())
        return false;
    const eng::Size screen = getScreenSize();
    // If the bar were 100 high and kTitlesTop 90, the view would move down by 16; titles that
    // already start low enough give a negative difference, which the maximum turns into no shift.
    const float barHeight = NavigationBar::defaultHeight();
    // The page titles sit just below the bar.
    const float shift = std::max(0.f, barHeight + 6.f - SubTabView::kTitlesTop);
    content_ = AdminContent::create(shift);
    if (!content_)
        return false;
    content_->setPosition(0, -shift);
    addChild(content_);
    content_->selectPage(page);
    content_->active();

    bar_ = NavigationBar::create();
    bar_->setPosition(0, screen.height - barHeight);
    bar_->setBackButton("", [] { SceneStack::back(); });
    bar_->setTitle(L_STR(kTitleText));
    addChild(bar_, 10);

    SceneStack::backOnBackKey(this);
    return true;
}

// Looks every 0.2 seconds and gives up after 50 misses, about ten seconds. The current page is
// read afresh at each look, so a change of tab meanwhile changes the list that is searched.
void AdminScene::showToolsWhenListed(int index) {
    constexpr float kInterval = 0.2f;
    constexpr int kTries = 50;
    // The lambda is not mutable and could not change an int captured by value, so the count sits
    // behind a shared pointer.
    auto tries = std::make_shared<int>(0);
    schedule(
        [this, index, tries](float) {
            auto* gallery = dynamic_cast<LevelGallery*>(content_->getPage(content_->getCurrentPage()));
            LevelDataSource* source = gallery ? gallery->getDataSource() : nullptr;
            if (source && index < source->getCount()) {
                unschedule("tools");
                AdminToolsDialog::show(source->getLevels()[size_t(index)].get());
            } else if (++*tries >= kTries) {
                unschedule("tools");
            }
        },
        kInterval, "tools");
}

SceneState* AdminScene::getState() {
    return AdminSceneState::create(content_ ? content_->getCurrentPage() : 0);
}

AdminSceneState* AdminSceneState::create(int page) {
    auto* state = new AdminSceneState();
    state->page = page;
    state->autorelease();
    return state;
}

eng::Scene* AdminSceneState::restore() {
    return AdminScene::create(page);
}

} // namespace game
