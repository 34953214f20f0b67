#pragma once

#include "game/ui/DialogBase.h"

#include <vector>

namespace game {

class KPQButton;
class LangOption;

// The language choice of the settings screen: simplified Chinese or English, the current one marked.
// OK keeps the choice: the same language just closes the dialog; another is stored and the running
// screen is built again in it.
class LangDialog : public DialogBase {
public:
    static constexpr eng::Size kSize{694.f, 566.f};

    // Shows the dialog on the current scene, fading in.
    static LangDialog* show();
    static LangDialog* create();

    // The language the rows mark now (kLanguageChinese or kLanguageEnglish).
    int getSelectedLanguage() const { return selected_; }
    const std::vector<LangOption*>& getOptions() const { return options_; }
    KPQButton* getOkButton() const { return okButton_; }

protected:
    LangDialog() = default;
    bool init();

private:
    void select(int language);
    void confirm();

    std::vector<LangOption*> options_;
    KPQButton* okButton_ = nullptr;
    int current_ = 0;
    int selected_ = 0;
};

} // namespace game
