/*
 * Shows the messages held by MessageManager and follows their changes as a listener. active leads
 * to loadData, which either asks the manager to refresh or, on first showing, builds the rows from
 * what is there. onMessageChanged ends the loading state, reloads the rows and adds or removes the
 * empty card. The rows are read from the manager by index each time, so the view keeps no copy of
 * the list.
 */
#include "game/gallery/MessageListView.h"

#include "game/base/ScreenHooks.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/gallery/MessageCell.h"
#include "game/library/LevelData.h"
#include "game/play/PlayEntry.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/LoadingView.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace game {

MessageListView* MessageListView::create(eng::Size size) {
    auto* view = new MessageListView();
    if (!view->initList(size)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool MessageListView::initList(eng::Size size) {
    if (!TableView::init(size, this))
        return false;
    MessageManager::getInstance().addListener(this);
    return true;
}

// Also runs when initList fails before addListener, since create then releases the view, so
// removeListener is called for a view that was not added.
MessageListView::~MessageListView() {
    MessageManager::getInstance().removeListener(this);
}

void MessageListView::active() {
    loadData();
}

void MessageListView::loadData() {
    auto& manager = MessageManager::getInstance();
    if (manager.needRefresh()) {
        // The loading view is for an empty list; rows already there stay visible during the
        // refresh. It is added before refresh, so an answer given at once can remove it.
        if (manager.getMessages().empty() && !loading_) {
            loading_ = LoadingView::create();
            if (loading_) {
                loading_->setAnchorPoint({0.5f, 0.5f});
                loading_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
                addChild(loading_, 5);
            }
        }
        manager.refresh();
    } else if (!loaded_) {
        // Nothing is due but the rows were never built, so the first showing takes the same path
        // as a change. Later showings with nothing due do nothing.
        onMessageChanged();
    }
}

void MessageListView::onMessageChanged() {
    if (loading_)
        loading_->removeFromParent();
    loading_ = nullptr;
    loaded_ = true;
    reloadData();
    const bool none = MessageManager::getInstance().getMessages().empty();
    // The card is built once and kept while the list stays empty, so repeated changes do not stack
    // cards.
    if (none && !empty_) {
        auto* card = eng::Scale9Sprite::createWithSpriteFrameName("pack/card_bg.png", {30, 30, 20, 20});
        if (card) {
            // A view 640 wide gets a card of 610; from 742 upwards the width stays at 712.
            card->setContentSize({std::min(712.f, getContentSize().width - 30), 480});
            card->setAnchorPoint({0.5f, 1.f});
            card->setPosition(getContentSize().width / 2, getContentSize().height - 30);
            const eng::Size box = card->getContentSize();
            if (auto* image = eng::Sprite::createWithSpriteFrameName("empty/message.png")) {
                image->setPosition(box.width / 2, box.height / 2 + 50);
                card->addChild(image);
            }
            auto* text = eng::Label::createWithSystemFont(L_STR(83), "bold", 26.f);
            text->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBD));
            text->setAnchorPoint({0.5f, 0.5f});
            text->setPosition(box.width / 2, 90);
            card->addChild(text);
            addChild(card, 4);
            empty_ = card;
        }
    } else if (!none && empty_) {
        empty_->removeFromParent();
        empty_ = nullptr;
    }
}

int MessageListView::numOfCellsInSection(int) {
    return int(MessageManager::getInstance().getMessages().size());
}

float MessageListView::heightOfCell(int, int index) {
    const auto& messages = MessageManager::getInstance().getMessages();
    return index < int(messages.size()) ? MessageCell::heightFor(messages[size_t(index)].get()) : 120.f;
}

TableViewCell* MessageListView::cellAtIndex(int, int index) {
    const auto& messages = MessageManager::getInstance().getMessages();
    if (index >= int(messages.size()))
        return nullptr;
    auto* cell = dequeueCellOf<MessageCell>();
    if (!cell)
        cell = MessageCell::create();
    cell->bind(messages[size_t(index)].get());
    // The row keeps its index, not its message, so a tap opens whatever message the manager holds
    // there at that time. openMessage checks the range again for that reason.
    cell->addClickEventListener([this, index](eng::Widget*) {
        Sounds::playEffect(Sounds::kClick);
        openMessage(index);
    });
    return cell;
}

void MessageListView::openMessage(int index) {
    const auto& messages = MessageManager::getInstance().getMessages();
    if (index < 0 || index >= int(messages.size()) || !messages[size_t(index)]->level)
        return;
    // The reference keeps the level alive even if a refresh replaces the messages before the load
    // answers. The callback does not capture the view, which may be gone by then.
    eng::RefPtr<LevelData> level = messages[size_t(index)]->level;
    ScreenHooks::showWaiting();
    level->loadData([level](bool ok) {
        // Comes before the check of ok, so the waiting display also ends when the load fails; the
        // tap then opens nothing.
        ScreenHooks::dismissWaiting();
        if (!ok)
            return;
        if (level->isFinished())
            showPreview(level.get());
        else
            LevelOpener::open(level.get());
    });
}

} // namespace game
