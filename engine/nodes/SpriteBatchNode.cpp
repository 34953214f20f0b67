/*
 * Two factories end in one construction path, and adding a sprite compares its texture with the
 * batch's but never refuses it.
 */
#include "engine/nodes/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"

namespace eng {

SpriteBatchNode* SpriteBatchNode::create(const std::string& filename, size_t capacity) {
    return createWithTexture(TextureCache::getInstance().addImage(filename), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, size_t capacity) {
    // Covers both factories, since the filename one passes on the cache's result unchecked.
    if (!texture)
        return nullptr;
    auto* batch = new SpriteBatchNode();
    if (!batch->init()) {
        // Plain delete is right here because autorelease comes only after init succeeds.
        delete batch;
        return nullptr;
    }
    batch->texture_ = texture;
    batch->capacity_ = capacity;
    batch->autorelease();
    return batch;
}

void SpriteBatchNode::addSpriteChild(Node* child, int localZOrder) {
    // Other node types and sprites still without a texture pass silently; a texture set later is
    // not compared.
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        if (sprite->getTexture() && sprite->getTexture() != texture_.get())
            logWarning("sprite batch: a child of another texture (%s) splits the batch",
                       sprite->getTexture()->key().c_str());
    addChild(child, localZOrder);
}

} // namespace eng
