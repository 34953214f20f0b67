#pragma once

#include "game/library/LevelDataChangedListener.h"
#include "game/ui/TabPage.h"

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <nlohmann/json.hpp>

#include <string>

namespace game {

class GalleryView;
class LevelDataSource;
class LevelWidget;

// A grid of level cards over one level list (the player's own or liked levels, popular, recent, another
// player's). It shows the list as cached at once and downloads it when the list says it is due, with the
// loading animation while the grid is empty; a change that comes while the grid is hidden is shown when
// it is next shown. An empty list shows its empty card, a failed download with nothing cached the
// network error card, which retries when tapped.
class LevelGallery : public eng::Node, public LevelDataChangedListener, public TabPage {
public:
    static constexpr float kSpacing = 20.f;

    static LevelGallery* create(eng::Size size, LevelDataSource* source, bool reportScreen = true);
    ~LevelGallery() override;

    void setDataSource(LevelDataSource* source);
    LevelDataSource* getDataSource() const { return source_.get(); }

    void active() override;
    void deactive() override;
    // Downloads when due (showing the loading view over an empty grid), else fills the grid at once.
    void loadData();
    void onLevelDataChanged() override;
    void onLoadFailed() override;
    // "mine", "liked", "popular", "recent" or "user" by the list's type; empty for others.
    std::string getScreenName() const;
    // {"offset": how far the grid is scrolled from its top}.
    void saveState(nlohmann::json& state) const override;
    void restoreState(const nlohmann::json& state) override;

    bool isActive() const { return active_; }
    bool needsLoad() const { return needsLoad_; }
    GalleryView* getGrid() const { return grid_; }
    eng::Node* getLoadingView() const { return loading_; }
    eng::Node* getEmptyView() const { return empty_; }
    bool isShowingFailure() const { return showingFailure_; }
    LevelWidget* getCard(int index) const;

protected:
    LevelGallery() = default;
    bool initGallery(eng::Size size, LevelDataSource* source, bool reportScreen);
    // Rebuilds the cards from the list.
    void refresh();
    // The grid's header; none by default.
    virtual eng::Node* createHeader() { return nullptr; }

private:
    void showLoading();
    void removeLoading();
    void showEmpty(bool failed);
    void removeEmpty();

    eng::RefPtr<LevelDataSource> source_;
    GalleryView* grid_ = nullptr;
    eng::Node* loading_ = nullptr;
    eng::Node* empty_ = nullptr;
    bool active_ = false;
    bool needsLoad_ = true;
    bool reportScreen_ = true;
    bool showingFailure_ = false;
    bool listening_ = false;
};

} // namespace game
