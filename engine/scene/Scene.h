#pragma once

#include "engine/scene/Node.h"

namespace eng {

// The root of what is on screen: a node the size of the design area, placed at the origin.
class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene() = default;
    bool init() override;
};

} // namespace eng
