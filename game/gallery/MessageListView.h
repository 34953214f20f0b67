#pragma once

#include "game/library/MessageManager.h"
#include "game/ui/TabPage.h"
#include "game/ui/TableView.h"
#include "game/ui/TableViewDataSource.h"

namespace game {

// The player's messages as a list of rows, newest as the server orders them. Shown, it refreshes them
// when due (with the loading view over an empty list); without messages it shows its empty card. A tap
// on a row loads the message's level and opens it.
class MessageListView : public TableView, public TableViewDataSource, public MessageListener, public TabPage {
public:
    static MessageListView* create(eng::Size size);
    ~MessageListView() override;

    void loadData();
    void onMessageChanged() override;
    void active() override;
    void deactive() override {}

    int numOfSections() override { return 1; }
    int numOfCellsInSection(int) override;
    float heightOfCell(int section, int index) override;
    TableViewCell* cellAtIndex(int section, int index) override;

    eng::Node* getLoadingView() const { return loading_; }
    eng::Node* getEmptyView() const { return empty_; }
    // Opens the level of row `index` (what a tap does).
    void openMessage(int index);

protected:
    MessageListView() = default;
    bool initList(eng::Size size);

private:
    eng::Node* loading_ = nullptr;
    eng::Node* empty_ = nullptr;
    bool loaded_ = false;
};

} // namespace game
