#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {

// A parent for many sprites of one texture (an atlas). The renderer merges consecutive quads of equal
// texture, program and blend mode into one draw call, so the children of a batch node draw in one call
// as long as they share its texture; the node keeps them together and warns about a child of another
// texture, which would split the batch.
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& filename, size_t capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture* texture, size_t capacity = 29);

    Texture* getTexture() const { return texture_.get(); }
    size_t getCapacity() const { return capacity_; }

    void addSpriteChild(Node* child, int localZOrder = 0);

protected:
    SpriteBatchNode() = default;

private:
    RefPtr<Texture> texture_;
    size_t capacity_ = 0;
};

} // namespace eng
