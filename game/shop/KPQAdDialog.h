#pragma once

#include "game/economy/KPQAdInfo.h"
#include "game/ui/DialogBase.h"

namespace game {

class AdImageView;
class KPQButton;

// The house advertisement: its downloaded picture in the middle of the dimmed screen with a close button
// on its top right corner. Creating it reports the impression; a press on the picture opens its link
// (http and https links only) and reports the click; the close button or a touch beside it closes it.
class KPQAdDialog : public DialogBase {
public:
    // Null when the picture cannot be loaded.
    static KPQAdDialog* create(const KPQAdInfo& info);

    const KPQAdInfo& getInfo() const { return info_; }
    AdImageView* getImage() const { return image_; }
    KPQButton* getCloseButton() const { return closeButton_; }

protected:
    KPQAdDialog() = default;
    bool init(const KPQAdInfo& info);
    eng::Node* createContent(eng::Size size) override;

private:
    void onPicturePressed();

    KPQAdInfo info_;
    AdImageView* image_ = nullptr;
    KPQButton* closeButton_ = nullptr;
};

} // namespace game
