#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/EditBoxDelegate.h"

namespace eng {
class DrawNode;
class Node;
class PageView;
class RichText;
} // namespace eng

namespace desktop {

// What the desktop shows until the game's own start-up exists: a gradient, pixel-art cell sprites from
// one generated atlas, labels (with CJK and emoji), a nine-slice button, a clipped circle with moving
// content, a particle emitter and a burst wherever the player taps. The middle is a page view: the clipped
// circle, a scrolling list of rows and a text field with rich text, with page dots below; rows and the
// button click. Everything is made in code, so it runs without packaged resources.
class DemoScene : public eng::Scene, public eng::EditBoxDelegate {
public:
    static DemoScene* create();

protected:
    DemoScene() = default;
    bool init() override;

private:
    void addBackground();
    void addTitle();
    void addCells();
    void addClippedCircle(eng::Node* page);
    void addPages();
    eng::Node* makeListPage(eng::Size size);
    eng::Node* makeTextPage(eng::Size size);
    void updatePageDots();
    void playClick();

    // EditBoxDelegate
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;

    eng::PageView* pages_ = nullptr;
    eng::DrawNode* pageDots_ = nullptr;
    eng::RichText* greeting_ = nullptr;
    std::string clickSound_;
    void addEmitter();
    void addButton();
    void listenForTaps();
};

} // namespace desktop
