/*
 * Builds the panel of tools for one level of an administrator list, and a second panel for
 * choosing the account to give it to. The level's source type decides which buttons appear, and a
 * tap goes through the switch in addButton to the method for that tool. The methods that change
 * the level hand LevelManager, the source or the level a callback made by settle(), which covers
 * the wait and announces the result. Assigning takes one step more: the accounts are loaded first,
 * then the choice panel leads back to assignTo. Callbacks that wait for a reply or an answer hold
 * a reference to the tools dialog.
 */
#include "game/gallery/AdminToolsDialog.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/online/User.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/Fonts.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/LevelThumb2.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

#include "engine/nodes/Label.h"
#include "engine/ui/ScrollView.h"

#include <charconv>

namespace game {
namespace {

constexpr int kPlayText = 221;     // "PLAY"
constexpr int kAcceptText = 770;   // "ACCEPT REPORT"
constexpr int kIgnoreText = 771;   // "IGNORE REPORT"
constexpr int kOrderText = 772;    // "SET ORDER"
constexpr int kAssignText = 773;   // "ASSIGN"
constexpr int kAssignToText = 774; // "ASSIGN TO"
constexpr int kDeleteText = 196;   // "DELETE"
constexpr int kDeleteAsk = 775;    // "Delete this puzzle for every player?"
constexpr int kYes = 131;
constexpr int kNo = 132;
constexpr int kDoneText = 776;   // "Done!"
constexpr int kNobodyText = 777; // "No account to assign to"
constexpr int kOrderLine = 779;  // "Order %d"
constexpr int kCreatedBy = 191;  // "Created by %s"
constexpr int kNetworkError = 121;
constexpr uint32_t kTitleColor = 0xFF5C6E8F;
constexpr uint32_t kLineColor = 0xFFA4B3D7;
constexpr float kButtonHeight = 86.f;
constexpr float kRowStep = kButtonHeight + 20.f;
constexpr float kFirstButtonTop = 440.f; // from the panel's top to the first button's centre
const eng::Rect kButtonInsets{30.f, 30.f, 4.f, 4.f};

eng::Label* addLine(eng::Node* parent, const std::string& text, bool bold, float size, uint32_t color,
                    eng::Vec2 position, float maxWidth) {
    auto* label =
        eng::Label::createWithSystemFont(text, bold ? defaultBoldFontName() : defaultFontName(), size);
    label->setTextColor(eng::Color4B::fromArgb(color));
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(position);
    // Only shrinks: a text 720 wide with a limit of 540 is scaled to 0.75, while a shorter one
    // keeps its size.
    if (label->getContentSize().width > maxWidth)
        label->setScale(maxWidth / label->getContentSize().width);
    parent->addChild(label, 1);
    return label;
}

// contentSizeFor and init both decide by this test, so the panel's height and the rows placed in
// it agree.
bool isReportQueue(const LevelData* level) {
    return level->getSourceType() == LevelDataSourceType::Spam;
}

} // namespace

// Three rows give 440 + 2 * 106 + 43 + 50 = 745 and four give 851. A row added in init needs the
// row count here raised too, or it runs off the bottom of the panel.
eng::Size AdminToolsDialog::contentSizeFor(const LevelData* level) {
    const int rows = isReportQueue(level) ? 3 : 4;
    return {694.f, kFirstButtonTop + float(rows - 1) * kRowStep + kButtonHeight / 2 + 50.f};
}

AdminToolsDialog* AdminToolsDialog::create(LevelData* level) {
    auto* dialog = new AdminToolsDialog();
    return eng::autoreleasedIf(dialog, dialog->init(level));
}

AdminToolsDialog* AdminToolsDialog::show(LevelData* level) {
    return DialogBase::show<AdminToolsDialog>(kPop, 0.f, nullptr, level);
}

bool AdminToolsDialog::init(LevelData* level) {
    // The order of the tests matters: contentSizeFor reads the level, so null has to be ruled out
    // first. A level that is not on an administrator list is refused before anything is built.
    if (!level || !level->isAdmin() || !DialogBase::init(contentSizeFor(level)))
        return false;
    level_ = level;
    setLocalZOrder(kZOrder);
    const eng::Size size = contentSizeFor(level);
    eng::Node* content = getContent();
    const float mid = size.width / 2;

    addLine(content, level->getDisplayName(), true, 36.f, kTitleColor, {mid, size.height - 60.f}, 540.f);
    // A level without a user is credited to this fixed name.
    const std::string author = level->user ? level->user->getDisplayName() : std::string("KPQ");
    std::string line = "#" + std::to_string(level->id) + "   " + L_STR2(kCreatedBy, author.c_str());
    if (!isReportQueue(level))
        line += "   " + L_STR2(kOrderLine, level->sort);
    addLine(content, line, false, 24.f, kLineColor, {mid, size.height - 108.f}, 600.f);

    auto* thumb = LevelThumb2::create({220.f, 220.f});
    thumb->setAnchorPoint({0.5f, 0.5f});
    thumb->setPosition(mid, size.height - 260.f);
    thumb->setData(level);
    content->addChild(thumb, 1);

    auto* close = KPQButton::create("dialog/close.png");
    close->setPosition(size.width - 50.f, size.height - 44.f);
    close->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(close, 2);

    // Positions count from the bottom edge. In the panel 745 high the buttons are centred at 305,
    // 199 and 93, which leaves 50 below the last one.
    float y = size.height - kFirstButtonTop;
    addButton(kPlay, kPlayText, {mid, y}, 560.f, 0);
    y -= kRowStep;
    if (isReportQueue(level)) {
        addButton(kAccept, kAcceptText, {mid, y}, 560.f, 1);
        y -= kRowStep;
        addButton(kIgnore, kIgnoreText, {mid, y}, 560.f, 2);
        // Leaves early with orderField_ and the order, assign and delete entries still null;
        // setOrder allows for the missing field.
        return true;
    }
    orderField_ = GoodEditView::create({200.f, kButtonHeight});
    orderField_->setBackground("common/input_frame.png", {15.f, 15.f, 8.f, 8.f});
    orderField_->setFontName(defaultBoldFontName());
    orderField_->setFontSize(32.f);
    // Nine digits reach 999999999 at most, which fits a 32-bit int.
    orderField_->setMaxLength(9);
    orderField_->setInputMode(eng::EditBox::InputMode::kNumeric);
    orderField_->setText(std::to_string(level->sort));
    // Field and button share the 560 width of the other rows: the field covers mid - 280 to mid -
    // 80 and the button mid - 60 to mid + 280, with a gap of 20 between them.
    orderField_->setPosition(mid - 280.f + 100.f, y);
    content->addChild(orderField_, 1);
    addButton(kOrder, kOrderText, {mid + 280.f - 170.f, y}, 340.f, 2);
    y -= kRowStep;
    addButton(kAssign, kAssignText, {mid, y}, 560.f, 2);
    y -= kRowStep;
    addButton(kDelete, kDeleteText, {mid, y}, 560.f, 1);
    return true;
}

// look is an unchecked index into kLooks, so callers must pass 0, 1 or 2. The callback keeps the
// button's enum value, and the node is also stored in buttons_ under it for getButton.
KPQButton* AdminToolsDialog::addButton(Button button, int text, eng::Vec2 position, float width,
                                       uint32_t look) {
    static const char* const kLooks[] = {"btn/bg_blue.png", "btn/bg_red.png", "btn/bg_lightblue.png"};
    auto* node = KPQButton::create();
    node->setBackground(kLooks[look], kButtonInsets);
    node->setContentSize({width, kButtonHeight});
    node->setText(L_STR(text), 30.f);
    node->enableBold();
    node->setPosition(position);
    node->setCallBack([this, button](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        switch (button) {
        case kPlay:
            play();
            break;
        case kAccept:
            acceptReport();
            break;
        case kIgnore:
            ignoreReport();
            break;
        case kOrder:
            setOrder();
            break;
        case kAssign:
            chooseAuthor();
            break;
        case kDelete:
            confirmDelete();
            break;
        default:
            break;
        }
    });
    getContent()->addChild(node, 1);
    buttons_[button] = node;
    return node;
}

// The overlay goes up as soon as this is called, not when the request starts, and only the
// returned callback takes it down. Call it just when a request is really being made, as an
// argument of that request, and never ahead of a check that may return.
std::function<void(bool)> AdminToolsDialog::settle(bool closeOnSuccess) {
    WaitingDialog::show();
    eng::RefPtr<AdminToolsDialog> self(this); // until the reply has been handled
    return [self, closeOnSuccess](bool ok) {
        WaitingDialog::dismiss();
        Toast::show(L_STR(ok ? kDoneText : kNetworkError));
        // A failure leaves the dialog open whatever closeOnSuccess says, so the same tool can be
        // tried again.
        if (ok && closeOnSuccess)
            self->dismiss();
    };
}

void AdminToolsDialog::play() {
    // The local reference keeps the level alive through dismiss(), so opening it does not depend
    // on the dialog still existing.
    eng::RefPtr<LevelData> level = level_;
    dismiss();
    LevelOpener::open(level.get());
}

void AdminToolsDialog::acceptReport() {
    LevelManager::getInstance().acceptReport(level_.get(), settle(true));
}

void AdminToolsDialog::ignoreReport() {
    LevelManager::getInstance().ignoreReport(level_.get(), settle(true));
}

void AdminToolsDialog::setOrder() {
    LevelDataSource* source = level_->source;
    // Either arm of the conditional yields a temporary string, and binding it to the reference
    // keeps it alive to the end of the method, so the pointers given to from_chars stay valid.
    const std::string& text = orderField_ ? orderField_->getText() : std::string();
    int order = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no white space and takes no plus sign, and it stops at the first character
    // that is no digit. "12" leaves ptr at the end and is sent; "12a" stops early, " 12" fails at
    // once and a number too large for int sets ec, so none of these is sent.
    auto [ptr, ec] = std::from_chars(text.data(), end, order);
    if (!source || text.empty() || ec != std::errc() || ptr != end)
        return;
    // The dialog stays open after a success, so another number can be typed. settle() is called
    // only here, after the checks, so a rejected text raises no overlay.
    source->updateOrder(level_.get(), order, settle(false));
}

// Does without settle(), because a success here leads to another panel instead of the "Done!"
// toast. The overlay comes down first in the reply, whichever of the three ways it ends.
void AdminToolsDialog::chooseAuthor() {
    WaitingDialog::show();
    eng::RefPtr<AdminToolsDialog> self(this);
    LevelManager::getInstance().loadAssignableUsers(
        [self](bool ok, const std::vector<eng::RefPtr<User>>& users) {
            WaitingDialog::dismiss();
            if (!ok) {
                Toast::show(L_STR(kNetworkError));
                return;
            }
            if (users.empty()) {
                Toast::show(L_STR(kNobodyText));
                return;
            }
            // The choice holds a reference to this dialog, so the level is still there when an
            // account is tapped.
            DialogBase::show<AuthorChoiceDialog>(kPop, 0.f, nullptr, users,
                                                 [self](User* user) { self->assignTo(user); });
        });
}

void AdminToolsDialog::assignTo(User* user) {
    LevelManager::getInstance().assignLevel(level_.get(), user, settle(true));
}

void AdminToolsDialog::confirmDelete() {
    eng::RefPtr<AdminToolsDialog> self(this);
    // Only the left button's result deletes; any other answer leaves the level alone and the tools
    // open.
    ConfirmDialog::show(kDeleteText, kDeleteAsk, kYes, kNo, [self](int result) {
        if (result == ConfirmDialog::kLeft)
            self->deleteLevel();
    });
}

void AdminToolsDialog::deleteLevel() {
    level_->remove(settle(true));
}

// The choice of accounts.

const eng::Size AuthorChoiceDialog::kContentSize{694.f, 820.f};

AuthorChoiceDialog* AuthorChoiceDialog::create(const std::vector<eng::RefPtr<User>>& users, Choice choice) {
    auto* dialog = new AuthorChoiceDialog();
    return eng::autoreleasedIf(dialog, dialog->init(users, std::move(choice)));
}

bool AuthorChoiceDialog::init(const std::vector<eng::RefPtr<User>>& users, Choice choice) {
    // An empty list builds no panel; chooseAuthor has already answered that case with a toast.
    if (users.empty() || !DialogBase::init(kContentSize))
        return false;
    // One above the tools dialog, which stays open underneath while the account is chosen.
    setLocalZOrder(kZOrder + 1);
    const eng::Size size = kContentSize;
    eng::Node* content = getContent();
    addLine(content, L_STR(kAssignToText), true, 36.f, kTitleColor, {size.width / 2, size.height - 60.f},
            540.f);
    auto* close = KPQButton::create("dialog/close.png");
    close->setPosition(size.width - 50.f, size.height - 44.f);
    close->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(close, 2);

    const float rowHeight = kButtonHeight + 16.f;
    const eng::Size listSize{600.f, size.height - 150.f};
    auto* list = eng::ScrollView::create(listSize, eng::ScrollView::Direction::kVertical);
    list->setPosition((size.width - listSize.width) / 2, 40.f);
    // The visible list is 670 high and a row takes 102, so six accounts (612) fit and the inner
    // height stays 670. Seven need 714 and the list scrolls.
    const float height = std::max(listSize.height, rowHeight * float(users.size()));
    list->setInnerContainerSize({listSize.width, height});
    for (size_t i = 0; i < users.size(); ++i) {
        // Each callback captures its own reference, so the account outlives the vector passed in
        // by the caller.
        eng::RefPtr<User> user = users[i];
        auto* button = KPQButton::create();
        button->setBackground("btn/bg_lightblue.png", kButtonInsets);
        button->setContentSize({560.f, kButtonHeight});
        button->setText(user->getDisplayName() + "  #" + std::to_string(user->id), 28.f);
        // Rows are laid from the top of the inner container: at a height of 714 the first is
        // centred at 663 and the second at 561.
        button->setPosition(listSize.width / 2, height - rowHeight * (float(i) + 0.5f));
        button->setCallBack([this, user, choice](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            dismiss();
            // An empty choice is allowed; the tap then only closes the list.
            if (choice)
                choice(user.get());
        });
        list->getInnerContainer()->addChild(button);
        choices_.push_back(button);
    }
    list->jumpToInnerContainerPosition({0.f, listSize.height - height}); // the first account at the top
    content->addChild(list, 1);
    return true;
}

} // namespace game
