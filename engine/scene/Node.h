#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class Renderer;
class Touch;

// An element of the scene graph. A node has a position in its parent's space, an anchor point (the
// fraction of its content size that sits on the position), a scale, a clockwise rotation in degrees, a
// local z-order among its siblings, and children that it owns. Opacity and colour multiply down to the
// children when cascading is on. A node runs timers and actions while it is in the running scene; they
// pause when it leaves and resume when it comes back, and removal with cleanup stops them for good.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Bits of the flags passed down a visit.
    enum : uint32_t {
        // The node-to-world transform changed since the last visit (the node's or an ancestor's).
        kFlagTransformDirty = 1u << 0,
    };

    static Node* create();

    // --- Hierarchy ------------------------------------------------------------------------------------
    // Children with equal z keep the order in which they were added (or last reordered).
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // `cleanup` stops the child's actions and timers (and those of its subtree) for good.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    Node* getParent() const { return parent_; }
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    // The first child with the tag or name, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <typename T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    template <typename T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // The topmost ancestor (the scene, when the node is in one).
    Node* getRoot();

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);
    // Puts the children in drawing order: by local z-order, then by order of addition.
    void sortAllChildren();

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- Geometry -------------------------------------------------------------------------------------
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // (0, 0) is the lower-left corner of the content, (1, 1) the upper right.
    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    // When set, the position places the lower-left corner, whatever the anchor (scenes and layers).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
    void setScaleY(float scaleY) { setScale(scaleX_, scaleY); }
    // The x scale; use getScaleX/getScaleY when they differ.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // --- Appearance -----------------------------------------------------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    // The opacity drawn: this node's times its cascading ancestors'.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(Color3B color);
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Called when what the parent passes down changes; subclasses that draw refresh their colours here.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(Color3B parentColor);

    // --- Transforms -----------------------------------------------------------------------------------
    // Maps the node's own space (origin at the lower-left corner of the content) to the parent's.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The same, with node points measured from the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- Drawing --------------------------------------------------------------------------------------
    // Skips invisible nodes with their subtree; otherwise sorts the children, visits those with negative z,
    // draws the node, then visits the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags);
    // Adds the node's own drawing; nothing in Node.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags);

    // --- Life cycle -----------------------------------------------------------------------------------
    // The node (with its parent chain) became part of the running scene.
    virtual void onEnter();
    // The transition that brought the node's scene in has finished (at once when there is none).
    virtual void onEnterTransitionDidFinish();
    // A transition taking the node's scene away has started.
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and timers of the node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Timers ---------------------------------------------------------------------------------------
    // Every frame.
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    // `repeat` + 1 calls in all (Scheduler::kRepeatForever for no end), the first after `delay`.
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // --- Actions --------------------------------------------------------------------------------------
    // Starts the action on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Pauses or resumes the node's timers and actions (not those of its children).
    void pause();
    void resume();

protected:
    Node();
    ~Node() override;
    virtual bool init();

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);
    void markTransformDirty();
    uint8_t parentDisplayedOpacity() const;
    Color3B parentDisplayedColor() const;

    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    int localZOrder_ = 0;
    unsigned long long orderOfArrival_ = 0;
    bool childrenOrderDirty_ = false;
    int tag_ = kInvalidTag;
    std::string name_;

    Vec2 position_;
    Vec2 anchorPoint_;
    Vec2 anchorPointInPoints_;
    Size contentSize_;
    bool ignoreAnchorPointForPosition_ = false;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3B color_ = Color3B::kWhite;
    Color3B displayedColor_ = Color3B::kWhite;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    mutable AffineTransform nodeToParent_;
    mutable bool transformDirty_ = true;
    // Set when the local transform changes, cleared by the next visit.
    bool transformUpdated_ = true;

    bool running_ = false;
    bool transitionFinished_ = false;
};

} // namespace eng
