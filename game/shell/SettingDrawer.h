#pragma once

#include "game/ui/DialogBase.h"

#include <array>
#include <functional>
#include <string>

namespace eng {
class DrawNode;
class Label;
} // namespace eng

namespace game {

class KPQButton;

// The settings drawer the home scene's gear button opens: a white panel along the left edge over the
// dimmed home screen with the switches for sound and music, the language, rating the app and contacting
// us. A touch beside the panel or the back key closes it.
class SettingDrawer : public DialogBase {
public:
    static constexpr float kWidth = 540.f;
    static constexpr float kRowHeight = 112.f;

    // kAdmin shows only in an administrator build.
    enum Row { kSound = 0, kMusic = 1, kLanguage = 2, kRate = 3, kContact = 4, kAdmin = 5, kRowCount };

    // Shows the drawer on the running scene.
    static SettingDrawer* show();
    static SettingDrawer* create();

    // The row's touch area (null for a row the drawer does not show) and, for the two switches, whether the
    // switch shows on.
    KPQButton* getRow(Row row) const { return rows_[size_t(row)]; }
    bool isSwitchOn(Row row) const;

protected:
    SettingDrawer() = default;
    bool init();
    eng::Node* createContent(eng::Size size) override;

private:
    KPQButton* addRow(Row row, int titleKey, std::function<void()> action);
    void addSwitch(Row row, bool on);
    void showSwitch(Row row, bool on);
    void addValue(Row row, const std::string& text);

    std::array<KPQButton*, kRowCount> rows_{};
    std::array<eng::DrawNode*, kRowCount> switches_{};
    std::array<bool, kRowCount> switchOn_{};
    int rowsShown_ = 0;
};

} // namespace game
