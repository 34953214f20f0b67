/*
 * Stacks items in a column or row inside a scroll view's inner container. The order of items_
 * decides the placing; the container holds the same nodes as children. Edits only raise a dirty
 * flag, and one pass works out the positions before drawing or before a jump needs them, so
 * several edits cost one layout.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

namespace eng {
namespace {

// An item's box size in its parent (scale included).
Size itemBox(const Node* item) {
    Size size = item->getContentSize();
    return {size.width * item->getScaleX(), size.height * item->getScaleY()};
}

} // namespace

ListView* ListView::create() {
    auto* view = new ListView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ListView* ListView::create(Size size, Direction direction) {
    ListView* view = create();
    if (view) {
        view->setDirection(direction == Direction::kHorizontal ? Direction::kHorizontal
                                                               : Direction::kVertical);
        view->setContentSize(size);
    }
    return view;
}

bool ListView::init() {
    if (!ScrollView::init())
        return false;
    setBounceEnabled(true);
    return true;
}

void ListView::pushBackItem(Node* item) {
    insertItem(item, items_.size());
}

void ListView::insertItem(Node* item, size_t index) {
    if (!item)
        return;
    // An index past the end appends. The container gets the node as a new child whatever the
    // index, so read list order from items_, not from the container's children.
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + std::ptrdiff_t(index), RefPtr<Node>(item));
    getInnerContainer()->addChild(item);
    requestDoLayout();
}

void ListView::removeItem(size_t index) {
    if (index >= items_.size())
        return;
    // Keeps the item alive until removeFromParent has returned, even if the list and the container
    // held the last references.
    RefPtr<Node> item = items_[index];
    items_.erase(items_.begin() + std::ptrdiff_t(index));
    item->removeFromParent();
    requestDoLayout();
}

void ListView::removeLastItem() {
    if (!items_.empty())
        removeItem(items_.size() - 1);
}

void ListView::removeAllItems() {
    for (auto& item : items_)
        item->removeFromParent();
    items_.clear();
    requestDoLayout();
}

Node* ListView::getItem(size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

size_t ListView::getIndex(const Node* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return i;
    return kNoIndex;
}

// Each axis remembers its own gravity, so kTop on a vertical list changes nothing visible until
// the list turns horizontal.
void ListView::setGravity(Gravity gravity) {
    bool across =
        gravity == Gravity::kLeft || gravity == Gravity::kRight || gravity == Gravity::kCenterHorizontal;
    if (across)
        horizontalGravity_ = gravity;
    else
        verticalGravity_ = gravity;
    requestDoLayout();
}

void ListView::setItemsMargin(float margin) {
    if (margin == margin_)
        return;
    margin_ = margin;
    requestDoLayout();
}

void ListView::setPadding(float left, float top, float right, float bottom) {
    padLeft_ = left, padTop_ = top, padRight_ = right, padBottom_ = bottom;
    requestDoLayout();
}

void ListView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    requestDoLayout();
}

void ListView::doLayout() {
    if (layoutDirty_)
        forceDoLayout();
}

// Measures the total length, sizes the container, then walks a cursor along it. Two items 40 and
// 60 high with margin 10 and padding 5 above and below need 120: the cursor starts at 115, the
// first item's lower edge lands at 75, the cursor drops to 65 and the second lands at 5, the
// bottom padding.
void ListView::forceDoLayout() {
    // Cleared first, so a request made during the pass still leads to another one.
    layoutDirty_ = false;
    Size view = getContentSize();
    bool vertical = getDirection() != Direction::kHorizontal;
    float length = 0.f;
    for (auto& item : items_) {
        Size box = itemBox(item.get());
        length += vertical ? box.height : box.width;
    }
    // There is one gap fewer than items; the check keeps an empty list from wrapping the unsigned
    // count.
    if (!items_.empty())
        length += margin_ * float(items_.size() - 1);
    Size inner = vertical ? Size(view.width, padTop_ + length + padBottom_)
                          : Size(padLeft_ + length + padRight_, view.height);
    setInnerContainerSize(inner);
    inner = getInnerContainerSize();

    float cursor = vertical ? inner.height - padTop_ : padLeft_;
    for (auto& item : items_) {
        Size box = itemBox(item.get());
        Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2() : item->getAnchorPoint();
        Vec2 lowerLeft;
        if (vertical) {
            lowerLeft.y = cursor - box.height;
            cursor -= box.height + margin_;
            switch (horizontalGravity_) {
            case Gravity::kLeft:
                lowerLeft.x = padLeft_;
                break;
            case Gravity::kRight:
                lowerLeft.x = inner.width - padRight_ - box.width;
                break;
            default:
                // Centred between the paddings: in a width of 200 with paddings 10 and 30, a box
                // of 60 starts at 10 + 100 / 2 = 60.
                lowerLeft.x = padLeft_ + (inner.width - padLeft_ - padRight_ - box.width) / 2;
                break;
            }
        } else {
            lowerLeft.x = cursor;
            cursor += box.width + margin_;
            switch (verticalGravity_) {
            case Gravity::kBottom:
                lowerLeft.y = padBottom_;
                break;
            case Gravity::kTop:
                lowerLeft.y = inner.height - padTop_ - box.height;
                break;
            default:
                lowerLeft.y = padBottom_ + (inner.height - padBottom_ - padTop_ - box.height) / 2;
                break;
            }
        }
        // A node's position is where its anchor point lies, so the anchor's share of the scaled
        // box is added to the corner.
        item->setPosition(lowerLeft + Vec2(anchor.x * box.width, anchor.y * box.height));
    }
}

// Undoes the anchor offset to find the item's corner, then solves for the container position that
// brings the chosen point to the chosen place. With an item at y 75, 40 high, a view 100 high and
// both fractions 0.5, that is 50 - 95 = -45 before clamping. An index out of range gives the
// current position, so a jump stays put.
Vec2 ListView::containerPositionForItem(size_t index, Vec2 positionInView, Vec2 itemAnchor) {
    doLayout();
    Node* item = getItem(index);
    if (!item)
        return getInnerContainerPosition();
    Size box = itemBox(item);
    Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2() : item->getAnchorPoint();
    Vec2 lowerLeft = item->getPosition() - Vec2(anchor.x * box.width, anchor.y * box.height);
    Vec2 itemPoint = lowerLeft + Vec2(itemAnchor.x * box.width, itemAnchor.y * box.height);
    Size view = getContentSize();
    Vec2 target(view.width * positionInView.x - itemPoint.x, view.height * positionInView.y - itemPoint.y);
    Vec2 current = getInnerContainerPosition();
    if (!scrollsHorizontally())
        target.x = current.x;
    if (!scrollsVertically())
        target.y = current.y;
    return clampContainerPosition(target);
}

void ListView::jumpToItem(size_t index, Vec2 positionInView, Vec2 itemAnchor) {
    jumpToInnerContainerPosition(containerPositionForItem(index, positionInView, itemAnchor));
}

void ListView::scrollToItem(size_t index, Vec2 positionInView, Vec2 itemAnchor, float seconds) {
    scrollToInnerContainerPosition(containerPositionForItem(index, positionInView, itemAnchor), seconds);
}

void ListView::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    doLayout();
    ScrollView::visit(renderer, parentToWorld, parentFlags);
}

} // namespace eng
