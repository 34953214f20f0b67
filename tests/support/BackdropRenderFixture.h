#pragma once

// Dialogs and overlays drawn on the GL backend over a plain screen in the home's background colour: the
// shell fixture's fresh install, a 750 x 1334 offscreen window, the res/v2 sheet, and a running scene that
// holds only the backdrop (screen_) for a test to add to or show dialogs over.
#include "tests/support/OffscreenGL.h"
#include "tests/support/ShellSceneFixture.h"

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"

#include <string>

namespace testsupport {

class BackdropRenderFixture : public ShellSceneFixture {
protected:
    static constexpr int kWidth = 750;
    static constexpr int kHeight = 1334;
    static constexpr eng::Color4B kBackdrop{0xD5, 0xE1, 0xF3, 0xFF};

    // Screens kept with TESSALY_SHOT_DIR set are named "PREFIX-NAME.png".
    explicit BackdropRenderFixture(std::string shotPrefix) : shotPrefix_(std::move(shotPrefix)) {}
    void SetUp() override;
    void TearDown() override;

    // The running scene as the player sees it.
    eng::Image shoot(const std::string& name);
    static eng::Color4B at(const eng::Image& frame, eng::Vec2 point);
    // The world position of a node's centre.
    static eng::Vec2 worldCentre(const eng::Node* node);

    eng::Application* gl_ = nullptr;
    eng::RefPtr<eng::Scene> screen_;

private:
    std::string shotPrefix_;
};

} // namespace testsupport
