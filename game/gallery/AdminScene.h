#pragma once

#include "game/ui/SceneState.h"
#include "game/ui/Stateful.h"
#include "game/ui/SubTabView.h"

#include "engine/scene/Scene.h"

namespace game {

class NavigationBar;

// The administrator's lists as pages: "GALLERY" (the server's official gallery in the administrator's
// order), "REPORTED" (the review queue) and "DAILY POOL". Each page is a level grid over that list; a card
// opens the administrator's tools for its level.
class AdminContent : public SubTabView {
public:
    static AdminContent* create(float shift);

protected:
    AdminContent() = default;
    eng::Node* createContent(int index) override;
    float getBottomInset() const override;

private:
    float shift_ = 0.f;
};

// The administrator's screen: a navigation bar ("ADMINISTRATOR", back) over the administrator's lists.
// Only an administrator build (one configured with an administrator token) opens it.
class AdminScene : public eng::Scene, public Stateful {
public:
    static AdminScene* create(int page = 0);
    SceneState* getState() override;
    AdminContent* getContent() const { return content_; }
    // Opens the tools of the shown page's level at `index` once its list holds that many (for a while).
    void showToolsWhenListed(int index);

protected:
    AdminScene() = default;
    bool initWithPage(int page);

private:
    NavigationBar* bar_ = nullptr;
    AdminContent* content_ = nullptr;
};

// The screen's place in the navigation history: the page shown.
class AdminSceneState : public SceneState {
public:
    static AdminSceneState* create(int page);
    eng::Scene* restore() override;
    int page = 0;

protected:
    AdminSceneState() = default;
};

} // namespace game
