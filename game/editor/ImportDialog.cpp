/*
 * Shows an imported canvas on a small board and asks whether to take it. The dialog keeps its own
 * copy of the canvas and the caller's function; the replace button passes the copy to that
 * function and then closes, while the cancel button only closes. Callers normally use show, which
 * creates the dialog and pops it up; create alone leaves it unshown.
 */
#include "game/editor/ImportDialog.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/editor/EditorTexts.h"
#include "game/model/Palette.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"


namespace game {

namespace {
const eng::Size kPanel{640.f, 790.f};
const eng::Size kButtonSize{266.f, 88.f};
const eng::Rect kButtonInsets{30.f, 30.f, 4.f, 4.f};
constexpr uint32_t kTitleColor = 0xFF333333;
constexpr uint32_t kBoardColor = 0xFFD1DEF2;
constexpr uint32_t kLineColor = 0xFFB9CBE6;
} // namespace

ImportDialog* ImportDialog::show(const EditorCanvas& canvas, Replace replace) {
    ImportDialog* dialog = create(canvas, std::move(replace));
    // The result is null when init fails, so callers of show must expect null too.
    if (dialog)
        dialog->doShow(kPop);
    return dialog;
}

ImportDialog* ImportDialog::create(const EditorCanvas& canvas, Replace replace) {
    auto* dialog = new ImportDialog();
    return eng::autoreleasedIf(dialog, dialog->init(canvas, std::move(replace)));
}

bool ImportDialog::init(const EditorCanvas& canvas, Replace replace) {
    if (!DialogBase::init(kPanel))
        return false;
    canvas_ = canvas;
    replace_ = std::move(replace);
    eng::Node* content = getContent();

    eng::Label* title = eng::Label::createWithTTF(L_STR(kTextImportTitle), defaultBoldFontName(), 40.f);
    title->setTextColor(eng::Color4B::fromArgb(kTitleColor));
    title->setPosition(kPanel.width / 2, kPanel.height - 56.f);
    content->addChild(title);

    // The picture on a board of 16 x 18 small cells.
    const float w = kCell * EditorCanvas::kWidth, h = kCell * EditorCanvas::kHeight;
    auto* board = eng::DrawNode::create(1.f);
    // The board is 16 * 26 = 416 wide and 18 * 26 = 468 tall, so it starts at x = 112 and reaches
    // from y = 190 to 658, below the title at 734.
    board->setPosition((kPanel.width - w) / 2, 190.f);
    board->drawSolidRect({0.f, 0.f}, {w, h}, argbf(kBoardColor));
    // One line more than there are columns, 17 for 16, so that the right edge is closed as well;
    // the rows below do the same.
    for (int i = 0; i <= EditorCanvas::kWidth; ++i)
        board->drawLine({i * kCell, 0.f}, {i * kCell, h}, argbf(kLineColor));
    for (int j = 0; j <= EditorCanvas::kHeight; ++j)
        board->drawLine({0.f, j * kCell}, {w, j * kCell}, argbf(kLineColor));
    // Blocks come after the lines so that their squares cover the grid. Cell (0, 0) lies at the
    // bottom left, since y grows upwards here as on the canvas.
    for (const CanvasBlock& block : canvas_.blocks) {
        const eng::Vec2 o(block.cell.x * kCell, block.cell.y * kCell);
        board->drawSolidRect(o, o + eng::Vec2(kCell, kCell), getDrawColor(block.colorAt(0)));
    }
    content->addChild(board);

    // Half the distance between the button centres: (266 + 40) / 2 = 153, which leaves a gap of 40
    // between the buttons.
    const float dx = (kButtonSize.width + 40.f) / 2;
    cancelButton_ = KPQButton::create();
    cancelButton_->setBackground("btn/bg_gray.png", kButtonInsets);
    cancelButton_->setContentSize(kButtonSize);
    cancelButton_->setText(L_STR(kTextCancelButton), 36.f);
    cancelButton_->setPosition(kPanel.width / 2 - dx, 70.f);
    cancelButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(cancelButton_);
    replaceButton_ = KPQButton::create();
    replaceButton_->setBackground("btn/bg_blue.png", kButtonInsets);
    replaceButton_->setContentSize(kButtonSize);
    replaceButton_->setText(L_STR(kTextImportReplace), 36.f);
    replaceButton_->setPosition(kPanel.width / 2 + dx, 70.f);
    replaceButton_->setCallBack([this](KPQButton*) {
        // A second press after the dialog was dismissed must not replace the canvas again.
        if (isDismissed())
            return;
        Sounds::playEffect(Sounds::kClick);
        // The callback may drop the last other reference to this dialog; holding one here keeps
        // canvas_ and the dismiss call below valid.
        eng::RefPtr<ImportDialog> self(this);
        // An empty function is skipped, and the dialog just closes.
        if (Replace replace = std::move(replace_))
            replace(canvas_);
        dismiss();
    });
    content->addChild(replaceButton_);
    return true;
}

} // namespace game
