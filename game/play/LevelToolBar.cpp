/*
 * Builds the row of buttons for one level and acts on their presses. init() asks itemsFor() which
 * tags the level gets and makes a button for each: like and comments come from classes of their
 * own, while the others take their look from itemLooks() and send their tag to onItem(). Deleting
 * passes through a confirmation and the reply of the level's source before the screen is left. The
 * enter and exit animations move and fade the bar as a whole, so the items keep their places
 * inside it.
 */
#include "game/play/LevelToolBar.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/play/CommentButton.h"
#include "game/play/GameScene.h"
#include "game/play/LikeButton.h"
#include "game/play/PreviewLayer.h"
#include "game/play/ShareUtils.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

#include "engine/scene/CompositeActions.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>
#include <string>

namespace game {
namespace {

constexpr int kNetworkError = 121; // "Network error!\nPlease try later."
constexpr float kLabelSize = 24.f;

struct ItemLook {
    std::string image;
    std::string label;
};

// The images and labels, made at the first tool bar: the localised labels keep that language.
const std::vector<ItemLook>& itemLooks() {
    // The tag is the index, so the entries must stay in the order of kItem. Slots 3 (kItemLike)
    // and 6 (kItemComments) only hold the places of items that init() makes through their own
    // classes. Without slot 3, delete (tag 4) would read the entry of replay.
    static const std::vector<ItemLook> looks = {
        {"done/btn_facebook.png", "Facebook"},
        {"done/btn_qq.png", "QQ"},
        {"done/btn_forward.png", L_STR(125)},
        {"", ""},
        {"done/btn_delete.png", L_STR(126)},
        {"done/btn_replay.png", L_STR(130)},
        {"", ""},
    };
    return looks;
}

} // namespace

LevelToolBar* LevelToolBar::create(LevelData* level, bool preview) {
    auto* bar = new LevelToolBar();
    if (!bar->init(level, preview)) {
        bar->release();
        return nullptr;
    }
    // The bar goes out autoreleased: the caller has to add it to a parent or hold a reference to
    // keep it.
    bar->autorelease();
    return bar;
}

std::vector<int> LevelToolBar::itemsFor(const LevelData* level, bool preview, bool qq) {
    const int social = qq ? kItemQQ : kItemFacebook;
    // Ownership is tested before packaging, so the player's own level gets neither a social item
    // nor a like item, whatever the other flags say.
    if (level->isMine())
        return {kItemDelete, kItemShare, kItemComments};
    if (level->isBuiltin()) {
        if (preview)
            return {social, kItemShare, kItemLike};
        return {kItemReplay, social, kItemShare, kItemLike};
    }
    return {social, kItemShare, kItemLike, kItemComments};
}

bool LevelToolBar::init(LevelData* level, bool preview) {
    if (!level || !Node::init())
        return false;
    level_ = level;
    preview_ = preview;
    // showEnterAnimation() and showExitAnimation() fade the bar itself; the cascade carries that
    // opacity to the items.
    setCascadeOpacityEnabled(true);
    const eng::Size screen = getScreenSize();
    setContentSize(screen);

    const std::vector<int> items = itemsFor(level, preview, nimbo::getLoginPlatform() == nimbo::kSocialQQ);
    const float rowWidth = std::min(screen.width - 32.f, kMaxRowWidth);
    const float n = float(items.size());
    // n items leave n + 1 equal gaps, counting the two at the ends. On a screen 1000 wide with
    // four items the row is 796, the gap (796 - 384) / 5 = 82.4 and left 102, so the first centre
    // lies at 102 + 82.4 + 48 = 232.4. On a screen 640 wide the row shrinks to 608 and the gap to
    // 44.8.
    const float gap = (rowWidth - kItemWidth * n) / (n + 1);
    const float left = (screen.width - rowWidth) / 2;
    const float y = screen.height / 2 + (preview ? kPreviewY : kResultY);
    for (size_t i = 0; i < items.size(); ++i) {
        const int tag = items[i];
        KPQButton* item = nullptr;
        if (tag == kItemLike) {
            item = LikeButton::create(level);
        } else if (tag == kItemComments) {
            item = CommentButton::createPreview(level);
        } else {
            const ItemLook& look = itemLooks()[size_t(tag)];
            item = KPQButton::create(look.image);
            item->setText(look.label, kLabelSize);
            item->setCallBack([this, tag](KPQButton*) { onItem(tag); });
            item->doLayout();
        }
        // A like or comments button that could not be made leaves its slot empty: the positions go
        // by i and the gap by the full count, so the other items do not move.
        if (!item)
            continue;
        item->setTag(tag);
        item->setPosition(left + gap * float(i + 1) + kItemWidth * (float(i) + 0.5f), y);
        addChild(item);
    }
    return true;
}

void LevelToolBar::onItem(int tag) {
    Sounds::playEffect(Sounds::kClick);
    switch (tag) {
    case kItemFacebook:
        shareLevel(level_.get(), nimbo::kSocialFacebook);
        nimbo::onEvent("Stage_share_fb");
        break;
    case kItemQQ:
        shareLevel(level_.get(), nimbo::kSocialQQ);
        break;
    case kItemShare:
        shareLevel(level_.get(), nimbo::kSocialShareSheet);
        nimbo::onEvent("Stage_share_others");
        break;
    case kItemDelete:
        confirmDelete();
        break;
    case kItemReplay:
        GameScene::open(level_.get());
        break;
    // The like and comments tags have no case, as init() gives this callback only to the items
    // made from itemLooks().
    default:
        break;
    }
}

void LevelToolBar::confirmDelete() {
    // Held by both callbacks below, so the bar and its level outlive the question and the wait for
    // the reply even if the screen goes away meanwhile.
    eng::RefPtr<LevelToolBar> keep(this);
    ConfirmDialog::show("CONFIRM", "Are you sure to delete this stage?", "Delete", "Cancel",
                        [keep](int result) {
                            if (result != ConfirmDialog::kLeft)
                                return;
                            LevelDataSource* source = keep->level_->source;
                            if (!source) {
                                Toast::show(L_STR(kNetworkError));
                                return;
                            }
                            // Shown before the request, so that the dismiss() in the reply finds
                            // it even when the source answers at once.
                            WaitingDialog::show(WaitingDialog::kBlockTouches);
                            source->remove(keep->level_.get(), [keep](bool ok) {
                                WaitingDialog::dismiss();
                                if (!ok) {
                                    Toast::show(L_STR(kNetworkError));
                                    return;
                                }
                                // The level is gone, so the screen showing it has to go too: the
                                // preview is a layer and closes itself, the result screen is left
                                // by going back a scene.
                                if (auto* preview = dynamic_cast<PreviewLayer*>(keep->getParent()))
                                    preview->close();
                                else
                                    SceneStack::back(kTransitionNone, 0.f);
                            });
                            // Counts a confirmed request handed to the source, without waiting for
                            // its outcome.
                            nimbo::onEvent("Mine_puzzle_delete");
                        });
}

void LevelToolBar::showEnterAnimation() {
    setOpacity(0);
    if (!preview_) {
        runAction(eng::Sequence::create(eng::DelayTime::create(0.16f), eng::FadeIn::create(1.44f)));
        return;
    }
    // The bar starts 64 points above its resting place at (0, 0), and the relative move brings it
    // back down by the same 64, so the two numbers must change together. The move and the fade run
    // side by side and both end at 0.28 + 0.4 = 0.68 seconds.
    setPosition(0.f, 64.f);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.28f), eng::MoveBy::create(0.4f, {0.f, -64.f})));
    runAction(eng::Sequence::create(eng::DelayTime::create(0.28f), eng::FadeIn::create(0.4f)));
}

void LevelToolBar::showExitAnimation() {
    // An enter animation still running would go on moving and fading the bar against the exit.
    stopAllActions();
    // A short rise of 12 points, then a fast drop of 488. The fade beside it lasts as long as both
    // moves together, 0.32 + 0.16 = 0.48 seconds. The bar stays in its parent afterwards.
    runAction(eng::Sequence::create(eng::MoveBy::create(0.32f, {0.f, 12.f}),
                                    eng::MoveBy::create(0.16f, {0.f, -488.f})));
    runAction(eng::FadeOut::create(0.48f));
}

} // namespace game
