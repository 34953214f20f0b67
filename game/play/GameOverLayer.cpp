/*
 * Puts the result screen over the finished play scene. init builds it in one pass: background and
 * light first, then either the draft menu for a trial play or the navigation bar, name and menu
 * for a normal one, with delays that stagger their entrances. Buttons act through the scene, the
 * level and the shared managers. Closing the naming dialog after publishing swaps the draft menu
 * for the player's own puzzle menu. The continue button leads, perhaps by way of a prompt, to one
 * single call for the next game.
 */
#include "game/play/GameOverLayer.h"

#include "game/base/BuildConfig.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/editor/EditorEntry.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/AccountManager.h"
#include "game/online/User.h"
#include "game/pet/PetData.h"
#include "game/play/BrickAnimation.h"
#include "game/play/CommentsDialog.h"
#include "game/play/CutOutNode.h"
#include "game/play/FollowFbDialog.h"
#include "game/play/GameScene.h"
#include "game/play/LevelToolBar.h"
#include "game/play/NavUserWidget.h"
#include "game/play/RateDialog.h"
#include "game/play/ShareUtils.h"
#include "game/ui/AlertDialog.h"
#include "game/ui/Align.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/ReportDialog.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

#include <cmath>
#include <cstdio>

namespace game {
namespace {

// Texts of the string table.
constexpr int kNetworkError = 121;    // "Network error!\nPlease try later."
constexpr int kShareText = 125;       // "Share"
constexpr int kContinueText = 192;    // "CONTINUE"
constexpr int kLikeAuthorText = 194;  // "Do you like this puzzle?\nClick ❤️ to support the author!"
constexpr int kOwnLevelText = 195;    // "Great work!\nShare the puzzle to your friends!"
constexpr int kDeleteTitle = 196;     // "DELETE"
constexpr int kDeleteMessage = 197;   // "Are you sure to delete this puzzle?"
constexpr int kDeleteConfirm = 199;   // "DELETE"
constexpr int kDeleteCancel = 200;    // "CANCEL"
constexpr int kDeleteText = 126;      // "Delete"
constexpr int kBeatAverageText = 303; // "BREAK WORLD AVERAGE TIME"

constexpr uint32_t kBgColors[4][2] = {
    {0xFFB29BF1, 0xFF395AE4},
    {0xFFF1A29B, 0xFFE439D7},
    {0xFFFEDD90, 0xFFFF5324},
    {0xFFB8E2E6, 0xFF73D0AB},
};
constexpr uint32_t kHomeBgColor = 0xFFD5E1F3;
constexpr uint32_t kContinueTextColor = 0xFF394E6E;
constexpr uint32_t kHintTextColor = 0x99FFFFFF;
const eng::Rect kContinueInsets{40.f, 30.f, 20.f, 50.f};
constexpr float kUserButtonWidth = 158.f;
// The finish-count and pet conditions of the follow prompt.
constexpr int kFollowAfterFinished = 13;

// Makes `node` invisible and transparent, then after `delay` shows it and fades it in over 0.3 s.
void enterAfter(eng::Node* node, float delay) {
    // Without the cascade, a container such as the user menu would fade itself and leave its
    // buttons at full opacity.
    node->setCascadeOpacityEnabled(true);
    node->setVisible(false);
    node->setOpacity(0);
    node->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create(), eng::FadeIn::create(0.3f)));
}

eng::Label* whiteLabel(const std::string& text, bool bold, float size) {
    eng::Label* label =
        eng::Label::createWithSystemFont(text, bold ? defaultBoldFontName() : defaultFontName(), size);
    label->setTextColor({255, 255, 255, 255});
    return label;
}

// The up-then-settle move of the name and the time bar: up 123 over 0.28 s, down 97 over 0.88 s.
eng::FiniteTimeAction* riseAndSettle() {
    // The two moves leave the node 26 points above where it was placed, after 1.16 s. Each call
    // builds a new action, so the name and the time bar each run their own.
    return eng::Sequence::create(eng::EaseOut::create(eng::MoveBy::create(0.28f, {0.f, 123.f}), 2.f),
                                 eng::EaseInOut::create(eng::MoveBy::create(0.88f, {0.f, -97.f}), 2.f));
}

} // namespace

// --- Helpers ---------------------------------------------------------------------------------------------

std::string formatTime(int seconds) {
    // Zero and negative times count as no time. Minutes are not carried into hours: 75 gives
    // "01:15" and 3725 gives "62:05".
    if (seconds <= 0)
        return "--:--";
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::pair<eng::Color4B, eng::Color4B> getGameOverBgColor(int index) {
    // Indices past the table wrap around, so 6 takes pair 2. Negative ones take pair 0, because %
    // would keep their sign and index before the table.
    const int pair = index < 0 ? 0 : index % 4;
    return {eng::Color4B::fromArgb(kBgColors[pair][0]), eng::Color4B::fromArgb(kBgColors[pair][1])};
}

eng::LayerColor* createGameOverBg(int index) {
    const auto colors = getGameOverBgColor(index);
    return eng::LayerGradient::create(colors.first, colors.second, {0.5f, -0.5f}, getScreenSize());
}

eng::LayerColor* createHomeBg() {
    const eng::Size screen = getScreenSize();
    return eng::LayerColor::create(eng::Color4B::fromArgb(kHomeBgColor), screen.width, screen.height);
}

// --- Building --------------------------------------------------------------------------------------------

GameOverLayer* GameOverLayer::create(GameScene* scene) {
    // init adds the layer to the scene by itself, so the caller does not add it again. Its failure
    // checks all come before that step, so the release on failure drops a layer nobody else holds.
    auto* layer = new GameOverLayer();
    if (!layer->init(scene)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GameOverLayer::~GameOverLayer() = default;

bool GameOverLayer::init(GameScene* scene) {
    if (!scene || !scene->getLevel() || !Node::init())
        return false;
    scene_ = scene;
    level_ = scene->getLevel();
    setContentSize(getScreenSize());
    scene->addChild(this, kZOrder);
    contentNode_ = eng::Node::create();
    addChild(contentNode_.get(), kZContent);
    // Made before createBg and createLight, since both put their nodes into it.
    underPicture_ = CutOutNode::create();

    createBg();
    createLight();
    // A trial play from the editor ends on the draft menu, which publishes the level.
    if (!level_->isTestPlay) {
        createNavBar();
        createPuzzleName();
        createMenu();
    } else {
        createDraftMenu();
    }
    showParticle();
    // This node fades in as one group, and the report button is placed in it to appear with that
    // fade.
    contentNode_->setCascadeOpacityEnabled(true);
    contentNode_->setOpacity(0);
    contentNode_->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::FadeIn::create(0.4f)));
    if (!level_->isTestPlay)
        showPetHud();
    // The play screen's help buttons have nothing more to do.
    for (int tag : {BasicGame::kTagHintButton, BasicGame::kTagPreviewButton})
        if (eng::Node* button = scene->getChildByTag(tag))
            button->setVisible(false);
    return true;
}

void GameOverLayer::onEnter() {
    Node::onEnter();
    // The listeners are made anew on each entry and dropped in onExit, so leaving the scene and
    // coming back registers one pair again, not a second one.
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    // Every touch stops here: the play screen below is finished.
    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    events->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    // The back key does nothing here (the back button leaves).
    keyListener_ = eng::EventListenerKeyboard::create();
    keyListener_->onKeyPressed = [](eng::KeyCode key, eng::Event* event) {
        if (key == eng::KeyCode::kBack)
            event->stopPropagation();
    };
    keyListener_->onKeyReleased = [](eng::KeyCode key, eng::Event* event) {
        if (key == eng::KeyCode::kBack)
            event->stopPropagation();
    };
    events->addEventListenerWithSceneGraphPriority(keyListener_.get(), this);
}

void GameOverLayer::onExit() {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    if (touchListener_)
        events->removeEventListener(touchListener_.get());
    if (keyListener_)
        events->removeEventListener(keyListener_.get());
    touchListener_ = nullptr;
    keyListener_ = nullptr;
    Node::onExit();
}

void GameOverLayer::createBg() {
    const eng::Size screen = getScreenSize();
    eng::Sprite* mask = eng::Sprite::createWithSpriteFrameName("done/bg_mask.png");
    background_ = createGameOverBg(level_->getIndex());
    // Without the mask picture the colour goes straight under underPicture_ and is full size from
    // the first frame. clip_ then stays empty, and visit has no mask to drop.
    if (!mask) {
        addChild(underPicture_.get(), -1);
        underPicture_->addChild(background_.get(), -1);
        return;
    }
    mask->setPosition(getCenter());
    clip_ = eng::ClippingNode::create(mask);
    clip_->setAlphaThreshold(0.5f);
    clip_->addChild(background_.get());
    addChild(clip_.get(), -1);
    // The light, and the colour once grown, draw around the finished picture (see setPictureHoles).
    addChild(underPicture_.get(), -1);
    // The colour grows out of the centre until it covers the screen's diagonal.
    grownScale_ = std::sqrt(screen.width * screen.width + screen.height * screen.height) / 200.f + 10.f;
    // For a screen of 750 by 1334 the diagonal is about 1530, so the mask grows from 1 to about
    // 17.65. visit compares the mask's scale with the same grownScale_ to tell when the growth is
    // over.
    mask->setScale(1.f);
    mask->runAction(eng::ScaleTo::create(0.28f, grownScale_));
}

void GameOverLayer::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                          uint32_t parentFlags) {
    // Grown to its full size, the mask takes nothing away: the colour is drawn without it from then on
    // (the same pixels, without the mask's pass).
    if (dropsGrownMask_ && clip_ && clip_->getStencil() && clip_->getStencil()->getScaleX() >= grownScale_ &&
        clip_->getStencil()->getScaleY() >= grownScale_) {
        // The local pointer keeps the clip alive while the colour is taken out of it. The move is
        // made before Node::visit, so the child list does not change while it is being walked and
        // the colour is still drawn in this frame.
        eng::RefPtr<eng::ClippingNode> clip = std::move(clip_);
        background_->removeFromParent();
        clip->removeFromParent();
        // The order of -1 keeps the colour beneath the light, which sits in the same node at the
        // default order.
        underPicture_->addChild(background_.get(), -1);
    }
    Node::visit(renderer, parentToWorld, parentFlags);
}

// True once the colour is out of the mask and drawn at full opacity with no offset, scale or turn.
// Both transforms must be the identity because a moved or shrunken layer could leave part of the
// screen bare. Visibility is tested for the layer and the two nodes below it, not for the layer's
// own ancestors.
bool GameOverLayer::coversScreen() const {
    if (clip_ || !background_ || background_->getParent() != underPicture_.get() ||
        underPicture_->getParent() != this || !isVisible() || !underPicture_->isVisible() ||
        !background_->isVisible())
        return false;
    // The cast holds because background_ is set from createGameOverBg alone, which returns a
    // LayerColor.
    const auto* colour = static_cast<const eng::LayerColor*>(background_.get());
    return getDisplayedOpacity() == 255 && colour->getDisplayedOpacity() == 255 &&
           underPicture_->getNodeToParentTransform() == eng::AffineTransform::identity() &&
           background_->getNodeToParentTransform() == eng::AffineTransform::identity();
}

// The holes affect what hangs under underPicture_. While the colour still grows inside clip_ it is
// outside that node, so it is drawn whole and the light alone is cut.
void GameOverLayer::setPictureHoles(std::vector<eng::Rect> holes) {
    underPicture_->setHoles(std::move(holes));
}

eng::Size GameOverLayer::getCoveredSize() const {
    return background_ ? background_->getContentSize() : eng::Size();
}

void GameOverLayer::createLight() {
    eng::Sprite* light = RayLight::create("done/light.png", kLightShape);
    if (!light)
        return;
    light->setPosition(getCenter() + eng::Vec2(0.f, 155.f));
    light->setOpacity(0);
    underPicture_->addChild(light);
    // The three actions run side by side: an endless turn of 6 s, and the growth and fade that end
    // together after 0.72 s. A missing picture just means no light.
    light->runAction(eng::RepeatForever::create(eng::RotateBy::create(6.f, 360.f)));
    light->runAction(eng::ScaleTo::create(0.72f, 2.65f));
    light->runAction(eng::FadeIn::create(0.72f));
}

void GameOverLayer::createNavBar() {
    KPQButton* back = KPQButton::create("about/btn_back.png");
    back->setTag(kTagBack);
    back->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        scene_->back();
    });
    // A level with an author shows the author's widget to the right of the back arrow. Otherwise
    // the scene's title becomes the arrow's own text, so the two never compete for the same space.
    if (level_->user) {
        if (NavUserWidget* author = NavUserWidget::create(level_->user.get(), 1)) {
            addChild(author, kZMenu);
            Align(author).leftMargin(72.f).top(44.f);
        }
    } else {
        back->setText(scene_->getTitle(), 32.f);
        back->setTextAlign(KPQButton::kHorizontal);
        back->setTextMargin(-12.f);
    }
    back->doLayout();
    addChild(back, kZMenu);
    Align(back).leftMargin(0.f).top(44.f);
}

void GameOverLayer::createPuzzleName() {
    eng::Label* name = whiteLabel(level_->getDisplayName(), true, 40.f);
    // riseAndSettle adds 26 in the end, so the name comes to rest 94 below the centre.
    name->setPosition(getCenter() + eng::Vec2(0.f, -120.f));
    addChild(name);
    name->runAction(riseAndSettle());
}

void GameOverLayer::createMenu() {
    // The delay differs between a first clear and a repeat, and it is passed on to hold back the
    // buttons of either menu. The report button is added for a level by somebody else and does not
    // use this delay.
    const float delay = scene_->isFirstClear() ? kFirstClearDelay : kRepeatClearDelay;
    if (level_->isBuiltin())
        createBuiltinMenu(delay);
    else
        createUserPuzzleMenu(delay);
    if (level_->user && !level_->user->isMe())
        createReportBtn();
}

void GameOverLayer::createBuiltinMenu(float delay) {
    createClearTime();
    if (LevelToolBar* bar = LevelToolBar::create(level_.get(), false)) {
        bar->setTag(kTagToolBar);
        addChild(bar);
        bar->showEnterAnimation();
    }
    continueButton_ = KPQButton::create();
    continueButton_->setBackground("done/btn_continue.png", kContinueInsets);
    continueButton_->setContentSize({674.f, 118.f});
    continueButton_->setText(L_STR(kContinueText), 36.f, eng::Color4B::fromArgb(kContinueTextColor));
    continueButton_->enableBold();
    continueButton_->setTag(kTagContinue);
    continueButton_->setPosition(getCenter() + eng::Vec2(0.f, -470.f));
    continueButton_->setCallBack([this](KPQButton*) { onContinue(); });
    addChild(continueButton_.get(), kZMenu);
    enterAfter(continueButton_.get(), delay);
}

void GameOverLayer::createUserPuzzleMenu(float delay) {
    // afterUploaded can bring control here again, so an earlier menu is removed before a new one
    // is built.
    if (userMenu_)
        userMenu_->removeFromParent();
    const eng::Size screen = getScreenSize();
    userMenu_ = eng::Node::create();
    userMenu_->setTag(kTagUserMenu);
    addChild(userMenu_.get(), kZMenu);

    const bool mine = level_->isMine();
    eng::Label* hint = eng::Label::createWithSystemFont(L_STR(mine ? kOwnLevelText : kLikeAuthorText),
                                                        defaultFontName(), 28.f);
    hint->setTextColor(eng::Color4B::fromArgb(kHintTextColor));
    hint->setAlignment(eng::TextHAlignment::kCenter);
    hint->setPosition(getCenter() + eng::Vec2(0.f, -178.f));
    userMenu_->addChild(hint);

    std::vector<KPQButton*> buttons;
    KPQButton* share = KPQButton::create("done2/share.png");
    share->setText(L_STR(kShareText), 28.f);
    share->setCallBack([this](KPQButton*) { shareLevel(level_.get(), nimbo::kSocialShareSheet); });
    buttons.push_back(share);
    if (mine) {
        KPQButton* remove = KPQButton::create("done2/delete.png");
        remove->setText(L_STR(kDeleteText), 28.f);
        remove->setCallBack([this](KPQButton*) { confirmDelete(); });
        buttons.push_back(remove);
    } else {
        KPQButton* like = KPQButton::create();
        // Sets the text size once; updateLikeButton then supplies the icon and the number without
        // repeating it.
        like->setText("", 28.f);
        updateLikeButton(like);
        like->setCallBack([this](KPQButton* button) {
            // The branch reads the state before the change, and the button is then redrawn from
            // the level, not from an assumed result.
            if (level_->isLiked())
                LevelManager::getInstance().unlike(level_.get());
            else
                LevelManager::getInstance().like(level_.get());
            updateLikeButton(button);
        });
        buttons.push_back(like);

        KPQButton* comments = KPQButton::create("done2/comment.png");
        comments->setText(std::to_string(level_->commentCount), 28.f);
        comments->setCallBack([this](KPQButton* button) {
            // The dialog may close after this menu has been replaced, so its callback holds the
            // button and the level themselves and does not use the layer. The count is read again
            // then, as comments may have been posted meanwhile.
            eng::RefPtr<KPQButton> keep(button);
            if (CommentsDialog* dialog = CommentsDialog::show(level_.get()))
                dialog->setDismissCallback([keep, level = level_] {
                    keep->setText(std::to_string(level->commentCount));
                    keep->doLayout();
                });
        });
        buttons.push_back(comments);
    }
    const float n = float(buttons.size());
    // Shares the space left over by n slots of 158 equally among n + 1 gaps. On a width of 750,
    // three buttons get gaps of 69 and centres at 148, 375 and 602; two get gaps of about 144.7.
    const float gap = (screen.width - kUserButtonWidth * n) / (n + 1);
    buttons.front()->doLayout();
    // The share button's height places the row: its top edge lies 240 below the middle of the
    // screen, and the other buttons are centred on the same line.
    const float shareHeight = buttons.front()->getContentSize().height;
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->doLayout();
        buttons[i]->setPosition(gap * float(i + 1) + kUserButtonWidth * (float(i) + 0.5f),
                                screen.height / 2 - 240.f - shareHeight / 2);
        userMenu_->addChild(buttons[i]);
    }
    enterAfter(userMenu_.get(), delay);
    KPQButton* link = createContinueBtn();
    // The continue link follows the rest of the menu by half a second.
    enterAfter(link, delay + 0.5f);
}

void GameOverLayer::updateLikeButton(KPQButton* button) {
    button->setIcon(level_->isLiked() ? "done2/heart_full.png" : "done2/heart_empty.png");
    button->setText(std::to_string(level_->getLikes()));
    button->doLayout();
}

KPQButton* GameOverLayer::createContinueBtn() {
    // The member holds one continue button at a time, so an earlier one is taken off the screen
    // before it is replaced.
    if (continueButton_)
        continueButton_->removeFromParent();
    continueButton_ = KPQButton::create();
    continueButton_->setText(L_STR(kContinueText), 36.f);
    continueButton_->enableUnderline();
    continueButton_->setTag(kTagContinue);
    continueButton_->doLayout();
    continueButton_->setPosition(getCenter() + eng::Vec2(0.f, -493.f));
    continueButton_->setCallBack([this](KPQButton*) {
        onContinue();
        nimbo::onEvent("Stage_clear_continue");
    });
    addChild(continueButton_.get(), kZMenu);
    return continueButton_.get();
}

void GameOverLayer::createReportBtn() {
    KPQButton* report = KPQButton::create("done/btn_report.png");
    report->setTag(kTagReport);
    report->doLayout();
    report->setPosition(getScreenSize().width - 50.f, getTop() - 116.f);
    report->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        ReportDialog::show(level_.get());
    });
    contentNode_->addChild(report);
}

// Shows the player's time beside the world average, and a badge when the player was faster. If the
// bar's picture is missing, the method ends before the badge as well.
void GameOverLayer::createClearTime() {
    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("done/time_bar.png");
    if (!bar)
        return;
    const eng::Size screen = getScreenSize();
    bar->setTag(kTagClearTime);
    const int played = int(scene_->getFinishTime());
    const float world = level_->getWorldTime();
    eng::Label* mine = whiteLabel(formatTime(played), false, 32.f);
    mine->setPosition(120.f, 30.f);
    bar->addChild(mine);
    // A negative average means there is none and shows dashes; formatTime gives the same dashes
    // for anything below one second.
    eng::Label* average = whiteLabel(world < 0.f ? "--:--" : formatTime(int(world)), false, 32.f);
    average->setPosition(336.f, 30.f);
    bar->addChild(average);
    // The rise and settle brings the bar to rest 214 below the middle of the screen.
    bar->setPosition(screen.width / 2, screen.height / 2 - 240.f);
    bar->setCascadeOpacityEnabled(true);
    bar->setOpacity(0);
    addChild(bar);
    bar->runAction(riseAndSettle());
    bar->runAction(eng::FadeIn::create(1.44f));

    // Faster than the world's average: a badge says so.
    if (!(world > 0.f && scene_->getFinishTime() < world))
        return;
    eng::Sprite* medal = eng::Sprite::createWithSpriteFrameName("done/badge.png");
    if (!medal)
        return;
    eng::Node* badge = eng::Node::create();
    badge->setTag(kTagRecordBadge);
    const eng::Size medalSize = medal->getContentSize();
    eng::Label* text = whiteLabel(L_STR(kBeatAverageText), true, 24.f);
    const float textWidth = text->getContentSize().width;
    medal->setPosition(medalSize.width / 2, medalSize.height / 2);
    badge->addChild(medal);
    text->setPosition(medalSize.width + 8.f + textWidth / 2, 45.f);
    badge->addChild(text);
    // The container is given the joint width of medal, gap and text, so its centre anchor centres
    // the pair as a whole.
    badge->setContentSize({medalSize.width + 8.f + textWidth, medalSize.height});
    badge->setAnchorPoint({0.5f, 0.5f});
    badge->setPosition(getCenter() + eng::Vec2(0.f, -92.f));
    badge->setCascadeOpacityEnabled(true);
    badge->setOpacity(0);
    addChild(badge, kZBadge);
    // The badge waits until the bar has settled and faded in, then slides from 92 to 158 below the
    // centre while it appears.
    badge->runAction(
        eng::Sequence::create(eng::DelayTime::create(1.84f), eng::MoveBy::create(0.44f, {0.f, -66.f})));
    badge->runAction(eng::Sequence::create(eng::DelayTime::create(1.84f), eng::FadeIn::create(0.44f)));
}

void GameOverLayer::showParticle() {
    // The burst starts 0.4 s in, after the colour has finished its growth of 0.28 s. The particle
    // node removes itself when it ends, so nothing here keeps track of it.
    scheduleOnce(
        [this](float) {
            if (auto* particle = eng::ParticleSystem::create("res/particle_done.plist")) {
                particle->setAutoRemoveOnFinish(true);
                const eng::Size screen = getScreenSize();
                particle->setPosition(screen.width / 2, screen.height - 100.f);
                addChild(particle, kZParticle);
            }
        },
        0.4f, "p");
}

void GameOverLayer::showPetHud() {
    // Created without a badge, so the animation makes and places its own. It becomes a child of
    // the scene, not of this layer, and is therefore ordered against the scene's other children.
    BrickAnimation* bricks = BrickAnimation::create();
    if (!bricks)
        return;
    scene_->addChild(bricks, 250);
    bricks->setOpacity(0);
    bricks->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::FadeIn::create(0.4f)));
    // The badge is fully visible after 0.8 + 0.4 = 1.2 s, which is when the bricks set off. A
    // repeated clear shows the badge but sends no bricks, so the pet gains nothing from it.
    if (scene_->isFirstClear())
        bricks->startDelayed(1.2f);
}

// --- The draft menu --------------------------------------------------------------------------------------

void GameOverLayer::createDraftMenu() {
    if (draftMenu_)
        draftMenu_->removeFromParent();
    const eng::Size screen = getScreenSize();
    draftMenu_ = eng::Node::create();
    draftMenu_->setTag(kTagDraftMenu);
    addChild(draftMenu_.get(), kZMenu);

    KPQButton* upload = KPQButton::create("e/btn_upload.png");
    upload->setBackground("e/btn_upload", {20.f, 20.f, 5.f, 13.f});
    upload->setContentSize({592.f, 155.f});
    upload->setText(L_STR(188), 40.f); // "Publish"
    upload->enableBold();
    upload->setTextAlign(KPQButton::kHorizontal);
    upload->setTag(kTagUploadButton);
    upload->doLayout();
    upload->setPosition(screen.width / 2, screen.height / 2 - 317.f);
    // The agreement is read at the moment of the tap, so ticking the box takes effect without
    // rebuilding this button.
    upload->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (agreed_)
            showUploadDialogDelayed(0.f);
        else
            AlertDialog::show(L_STR(702), L_STR(703)); // "Agreement", "Please agree the disclaimer ..."
    });
    draftMenu_->addChild(upload);

    // One centred row 68 points below the button: the box, 10 points, "I agree", the disclaimer's link.
    const float rowY = upload->getPositionY() - 155.f / 2 - 68.f;
    KPQButton* box = KPQButton::create(agreed_ ? "common/checkbox_on.png" : "common/checkbox_off.png");
    box->setTag(kTagAgreeBox);
    box->doLayout();
    eng::Label* agree = whiteLabel(L_STR(700), false, 24.f); // "I agree"
    KPQButton* link = KPQButton::create();
    link->setText(L_STR(701), 24.f); // " the Disclaimer of Tessaly"
    link->enableUnderline();
    link->setTag(kTagDisclaimer);
    link->doLayout();
    const float boxWidth = box->getContentSize().width;
    const float agreeWidth = agree->getContentSize().width;
    const float linkWidth = link->getContentSize().width;
    // The row is laid out from its left edge, with x moving past each part. With widths of 40, 80
    // and 300 on a screen of 750, x starts at 160, the centres fall at 180, 250 and 440, and the
    // row ends at 590, leaving 160 on both sides.
    float x = (screen.width - (boxWidth + 10.f + agreeWidth + linkWidth)) / 2;
    box->setPosition(x + boxWidth / 2, rowY);
    x += boxWidth + 10.f;
    agree->setPosition(x + agreeWidth / 2, rowY);
    x += agreeWidth;
    link->setPosition(x + linkWidth / 2, rowY);
    // The choice is kept in agreed_ and the icon just mirrors it, so a rebuilt menu would show the
    // same state.
    box->setCallBack([this](KPQButton* button) {
        agreed_ = !agreed_;
        button->setIcon(agreed_ ? "common/checkbox_on.png" : "common/checkbox_off.png");
        button->doLayout();
    });
    link->setCallBack(
        [](KPQButton*) { nimbo::openLink(nimbo::BuildConfig::shared().webSiteUrl + "terms-use.html"); });
    draftMenu_->addChild(box);
    draftMenu_->addChild(agree);
    draftMenu_->addChild(link);

    KPQButton* close = KPQButton::create("done/btn_close.png");
    close->setTag(kTagDraftClose);
    close->doLayout();
    close->setPosition(screen.width - 60.f, getTop() - 60.f);
    close->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        scene_->back();
    });
    draftMenu_->addChild(close);

    showUploadDialogDelayed(kUploadDialogDelay);
}

// Called when the draft menu is built and again by its upload button. A dialog that is still open
// is found by its tag among the scene's children and returned unchanged; one already dismissed
// does not block a new one.
DialogBase* GameOverLayer::showUploadDialogDelayed(float delay) {
    // One naming dialog at a time.
    if (auto* shown = dynamic_cast<DialogBase*>(scene_->getChildByTag(kTagUploadDialog)))
        if (!shown->isDismissed())
            return shown;
    DialogBase* dialog = showUploadDialog(level_.get(), delay);
    if (dialog) {
        dialog->setTag(kTagUploadDialog);
        // The callback owns a reference to the layer, so afterUploaded has a live object however
        // late the dialog closes.
        eng::RefPtr<GameOverLayer> keep(this);
        dialog->setDismissCallback([keep] { keep->afterUploaded(); });
    }
    return dialog;
}

void GameOverLayer::afterUploaded() {
    // The callback runs for a cancelled dialog as well as a successful one, and the level's
    // isTestPlay flag is what tells them apart.
    if (level_->isTestPlay)
        return; // not published: the draft menu stays
    if (draftMenu_) {
        draftMenu_->removeFromParent();
        draftMenu_ = nullptr;
    }
    // The level is now a published puzzle, so the layer goes on with the menu for such levels,
    // after a short delay of 0.2 s.
    createUserPuzzleMenu(0.2f);
}

// --- Actions ---------------------------------------------------------------------------------------------

void GameOverLayer::onContinue() {
    // Set once the way to the next game is decided, so further taps cannot start it twice.
    if (continued_)
        return;
    if (RateDialog::isReadyToShow()) {
        DialogBase::show<RateDialog>(DialogBase::kPop, 0.f, nullptr);
        // Returns with continued_ still false: the rating prompt has no follow-up here, and the
        // player taps continue again to go on.
        return;
    }
    if (DialogBase* dialog = showInterruptDialog()) {
        // Set before the prompt closes, because its dismissal, not another tap, starts the next
        // game.
        continued_ = true;
        eng::RefPtr<GameOverLayer> keep(this);
        dialog->setDismissCallback([keep] { keep->playNextGame(); });
        return;
    }
    continued_ = true;
    playNextGame();
}

// Returns the follow prompt if it is due, or null to go straight on. It needs at least 13 finished
// levels, a pet at home, Facebook enabled for the account and no earlier showing.
DialogBase* GameOverLayer::showInterruptDialog() {
    if (StateManager::getInstance().getFinishCount() < kFollowAfterFinished || !PetData::load()->isHome() ||
        !AccountManager::getInstance()->isFacebookEnabled() || Settings::getBool(Settings::kFollowFb, false))
        return nullptr;
    // Saved before the dialog is made, so the prompt is offered once whatever the player answers.
    Settings::set(Settings::kFollowFb, true);
    FollowFbDialog* dialog = DialogBase::show<FollowFbDialog>(DialogBase::kPop, 0.f, nullptr);
    if (dialog)
        nimbo::onEvent("Like_facebook_pop");
    return dialog;
}

void GameOverLayer::playNextGame() {
    scene_->playNext();
}

void GameOverLayer::confirmDelete() {
    // Both the confirmation and the server's reply come later, so each callback carries its own
    // reference to the layer.
    eng::RefPtr<GameOverLayer> keep(this);
    ConfirmDialog::show(kDeleteTitle, kDeleteMessage, kDeleteCancel, kDeleteConfirm, [keep](int result) {
        // Any result other than the right-hand button leaves the puzzle alone.
        if (result != ConfirmDialog::kRight)
            return;
        LevelDataSource* source = keep->level_->source;
        if (!source) {
            Toast::show(L_STR(kNetworkError));
            return;
        }
        // Shown before the request is made, so a reply that arrives during the call still finds a
        // waiting dialog to dismiss.
        WaitingDialog::show(WaitingDialog::kBlockTouches);
        source->remove(keep->level_.get(), [keep](bool ok) {
            WaitingDialog::dismiss();
            // After a deletion there is no puzzle left to show, so the scene is left at once; a
            // failure keeps the player here with a message.
            if (ok)
                SceneStack::back(kTransitionNone, 0.f);
            else
                Toast::show(L_STR(kNetworkError));
        });
        nimbo::onEvent("Mine_puzzle_delete");
    });
}

} // namespace game
