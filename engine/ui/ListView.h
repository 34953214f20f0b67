#pragma once

#include "engine/ui/ScrollView.h"

#include <vector>

namespace eng {

// A scroll view that lays out its items in one column (vertical) or one row (horizontal), first item at
// the top (or left), with a margin between items and padding around them; across the list each item
// sits by the gravity. The inner container grows with the items. Items are laid out lazily, before the
// next draw or any move to an item; call requestDoLayout after changing an item's size.
class ListView : public ScrollView {
public:
    enum class Gravity { kLeft, kRight, kCenterHorizontal, kTop, kBottom, kCenterVertical };
    static constexpr size_t kNoIndex = size_t(-1);

    static ListView* create();
    static ListView* create(Size size, Direction direction = Direction::kVertical);

    void pushBackItem(Node* item);
    // At `index` (clamped to the item count).
    void insertItem(Node* item, size_t index);
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    Node* getItem(size_t index) const;
    const std::vector<RefPtr<Node>>& getItems() const { return items_; }
    size_t getItemCount() const { return items_.size(); }
    size_t getIndex(const Node* item) const;

    // Left, right or centre for a vertical list; top, bottom or centre for a horizontal one.
    void setGravity(Gravity gravity);
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setPadding(float left, float top, float right, float bottom);

    void requestDoLayout() { layoutDirty_ = true; }
    // Lays the items out now when something changed.
    void doLayout();
    void forceDoLayout();

    // Moves the container so that the item's point at `itemAnchor` (fractions of its box) lies at
    // `positionInView` (fractions of the view), as far as the container allows.
    void jumpToItem(size_t index, Vec2 positionInView, Vec2 itemAnchor);
    void scrollToItem(size_t index, Vec2 positionInView, Vec2 itemAnchor, float seconds = 0.3f);
    // The container position jumpToItem would move to.
    Vec2 containerPositionForItem(size_t index, Vec2 positionInView, Vec2 itemAnchor);

    void setContentSize(Size size) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;

protected:
    ListView() = default;
    bool init() override;

private:
    Gravity horizontalGravity_ = Gravity::kCenterHorizontal;
    Gravity verticalGravity_ = Gravity::kCenterVertical;
    std::vector<RefPtr<Node>> items_;
    float margin_ = 0.f;
    float padLeft_ = 0.f, padTop_ = 0.f, padRight_ = 0.f, padBottom_ = 0.f;
    bool layoutDirty_ = true;
};

} // namespace eng
