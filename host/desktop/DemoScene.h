#pragma once

#include "engine/scene/Scene.h"

namespace desktop {

// What the desktop shows until the game's own start-up exists: a gradient, pixel-art cell sprites from
// one generated atlas, labels (with CJK and emoji), a nine-slice button, a clipped circle with moving
// content, a particle emitter and a burst wherever the player taps. Everything is made in code, so it
// runs without packaged resources.
class DemoScene : public eng::Scene {
public:
    static DemoScene* create();

protected:
    DemoScene() = default;
    bool init() override;

private:
    void addBackground();
    void addTitle();
    void addCells();
    void addClippedCircle();
    void addEmitter();
    void addButton();
    void listenForTaps();
};

} // namespace desktop
