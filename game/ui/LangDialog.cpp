/*
 * Lets the player pick a language and applies it on OK. init builds one row per language and the
 * button; a tap on a row goes to select, which just moves the mark, and nothing is stored until
 * confirm. confirm closes the dialog first and then, if the choice differs from the language
 * marked at opening, stores it and restarts the scene stack.
 */
#include "game/ui/LangDialog.h"

#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LangOption.h"
#include "game/ui/SceneStack.h"

namespace game {

namespace {

constexpr int kOkText = 107;
constexpr float kFirstRowY = 442.f;
// Equal to LangOption::kHeight, so the rows at 442 and 322 meet without a gap.
constexpr float kRowSpacing = 120.f;
constexpr eng::Size kButtonSize{604.f, 106.f};
constexpr float kButtonY = 122.f;

// Every language value other than Chinese shows the English texts.
int shownLanguage(int language) {
    return language == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
}

} // namespace

LangDialog* LangDialog::show() {
    LangDialog* dialog = create();
    if (dialog)
        dialog->doShow(kFade);
    return dialog;
}

LangDialog* LangDialog::create() {
    auto* dialog = new LangDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

bool LangDialog::init() {
    if (!DialogBase::init(kSize))
        return false;
    // Folded to one of the two rows, so one is marked from the start. A stored value that is
    // neither shows as English, and pressing OK on that leaves the stored value as it was.
    current_ = shownLanguage(Settings::getLang());
    eng::Node* content = getContent();
    const struct {
        const char* name;
        int language;
    } rows[] = {{"简体中文", kLanguageChinese}, {"English", kLanguageEnglish}};
    float y = kFirstRowY;
    for (const auto& row : rows) {
        LangOption* option = LangOption::create(row.name, row.language);
        option->setPosition(kSize.width * 0.5f, y);
        // The language is captured by value, because the rows array is gone by the time a tap
        // comes.
        option->addClickEventListener([this, language = row.language](eng::Widget*) {
            Sounds::playEffect(Sounds::kClick);
            select(language);
        });
        content->addChild(option);
        options_.push_back(option);
        y -= kRowSpacing;
    }
    // Must follow the loop, as select sets the marks by walking options_.
    select(current_);

    okButton_ = KPQButton::create();
    okButton_->setBackground("btn/bg_blue.png", eng::Rect(30, 30, 4, 4));
    // Fixes the size, so the text set below does not resize the button.
    okButton_->setContentSize(kButtonSize);
    okButton_->enableBold();
    okButton_->setText(L_STR(kOkText), 44.f);
    okButton_->setPosition(kSize.width * 0.5f, kButtonY);
    okButton_->setCallBack([this](KPQButton*) { confirm(); });
    content->addChild(okButton_);
    return true;
}

void LangDialog::select(int language) {
    selected_ = language;
    for (LangOption* option : options_)
        option->setSelected(option->getLanguage() == language);
}

void LangDialog::confirm() {
    // Ignores further presses once the dialog has been dismissed.
    if (isDismissed())
        return;
    Sounds::playEffect(Sounds::kClick);
    // Keeps the dialog alive through dismiss, since selected_ and current_ are read after it.
    eng::RefPtr<LangDialog> self(this);
    dismiss();
    if (selected_ == current_)
        return;
    // Stored before the restart, so that the screens built again find the new language.
    Settings::setLang(selected_);
    SceneStack::restart();
}

} // namespace game
