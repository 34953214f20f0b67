/*
 * Plays the first-run story as a chain of steps within one scene: a text panel, a puzzle of three
 * pieces solved in fixed order, then a dog whose messages lead to the name dialog, the birthday
 * dialog and the play button. step_ tells which step is running, and the functions that open the
 * puzzle and the dog's part check it, so a second request does nothing. Touches drive the first
 * two steps; afterwards the next button and the dialogs' callbacks carry the story on. next_,
 * finger_ and pieces_ point at nodes in the scene graph and are cleared when those nodes are
 * removed.
 */
#include "game/tutorial/TutorialScene.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/play/PlayEntry.h"
#include "game/tutorial/BirthDayDialog.h"
#include "game/tutorial/BoxPiece.h"
#include "game/tutorial/TutorialEntry.h"
#include "game/tutorial/WizardNextButton.h"
#include "game/tutorial/WizardText.h"
#include "game/ui/Align.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"
#include "game/ui/TipsArrow.h"

namespace game {

namespace {

constexpr int kBackgroundZ = -10;
constexpr int kParticleZ = -5;
constexpr int kLightZ = 1;
constexpr int kDogZ = 2;
// Used at two levels: for the panel and the puzzle node within the scene, and for the pieces
// within the puzzle node, where the finger lies above them.
constexpr int kPieceZ = 5;
constexpr int kFingerZ = 10;
constexpr int kButtonZ = 50;
constexpr int kArrowZ = 60;
constexpr float kFingerDrop = 80.f;

} // namespace

eng::Scene* createTutorialScene() {
    return TutorialScene::create();
}

TutorialScene* TutorialScene::create() {
    auto* scene = new TutorialScene();
    // A failed init() drops the reference that came with new, which destroys the half-built scene;
    // the destructor copes with a listener that was not created yet.
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

TutorialScene::~TutorialScene() {
    // The listener's callbacks hold a bare pointer to the scene, so it must not stay registered
    // after the scene is gone.
    if (touchListener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
}

bool TutorialScene::init() {
    if (!Scene::init())
        return false;
    auto& frames = eng::SpriteFrameCache::getInstance();
    if (!frames.isSpriteFramesWithFileLoaded(kSheet))
        frames.addSpriteFramesWithFile(kSheet);
    // Two frames stand for the whole sheet. Testing them before anything is built lets the caller
    // get null instead of a story without its pictures.
    if (!frames.hasSpriteFrame("wizard/box1_nor.png") || !frames.hasSpriteFrame("wizard/next_bg.png")) {
        eng::logError("the tutorial's art is missing");
        return false;
    }
    addChild(createGameOverBg(2), kBackgroundZ);
    if (auto* stars = eng::ParticleSystem::create("res/particle_star.plist"))
        addChild(stars, kParticleZ);

    touchListener_ = eng::EventListenerTouchOneByOne::create();
    // onTouchBegan() accepts each touch it is given, so together with this setting nothing behind
    // the scene's listener reacts to it.
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) { return onTouchBegan(touch); };
    touchListener_->onTouchMoved = [this](eng::Touch* touch, eng::Event*) { onTouchMoved(touch); };
    touchListener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) { onTouchEnded(touch); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener_.get(), this);

    showIntroText();
    nimbo::onEvent("Tutorial_view");
    return true;
}

// Null for an index out of range, and also before the puzzle is built and after showDog() has
// emptied the array.
BoxPiece* TutorialScene::getPiece(int index) const {
    return index >= 0 && index < int(pieces_.size()) ? pieces_[size_t(index)] : nullptr;
}

eng::Node* TutorialScene::puzzle() const {
    // Looked up by tag, so the result is null before the puzzle step and after the node's removal,
    // with no pointer to keep up to date.
    return getChildByTag(kPuzzleTag);
}

// --- Step 1: the text ----------------------------------------------------------------------------------

void TutorialScene::showIntroText() {
    step_ = kIntroStep;
    auto* panel = eng::Scale9Sprite::createWithSpriteFrameName("dialog/bg.png", eng::Rect(20, 20, 40, 40));
    // Falls back to a plainer frame when the dialog's background is not found.
    if (!panel)
        panel = eng::Scale9Sprite::createWithSpriteFrameName("wizard/text_bg.png", eng::Rect(20, 20, 10, 10));
    panel->setContentSize({616.f, 470.f});
    panel->setPosition(getCenter());
    panel->setTag(kIntroTag);
    eng::Label* text = eng::Label::createWithTTF(L_STR(2), defaultBoldFontName(), 32.f);
    text->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    text->setAlignment(eng::TextHAlignment::kCenter);
    text->setWidth(540.f);
    text->setPosition(308.f, 316.f);
    panel->addChild(text);
    // The pieces found on the ground, under the text.
    const struct {
        float x, y, degrees;
    } found[BoxPiece::kCount] = {{200.f, 92.f, -12.f}, {318.f, 76.f, 8.f}, {440.f, 98.f, -4.f}};
    for (int i = 0; i < BoxPiece::kCount; ++i) {
        if (eng::Sprite* piece = eng::Sprite::createWithSpriteFrameName(BoxPiece::getFrameName(i, false))) {
            piece->setScale(5.f);
            piece->setRotation(found[i].degrees);
            piece->setPosition(found[i].x, found[i].y);
            panel->addChild(piece);
        }
    }
    // The panel starts flat and unfolds from 0.5 s to 0.7 s; the next button follows with a delay
    // of 1.2 s, when the text is already open.
    panel->setScaleY(0.f);
    panel->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.2f, 1.f)));
    addChild(panel, kPieceZ);

    next_ = WizardNextButton::create();
    // The story does not depend on this button: a tap on the scene starts the puzzle as well,
    // through onTouchEnded().
    if (next_) {
        next_->fadeInDelay(1.2f);
        next_->setCallBack([this](KPQButton* button) {
            eng::RefPtr<KPQButton> hold(button); // removed by what it starts
            Sounds::playEffect(Sounds::kClick);
            showPuzzle();
        });
        addChild(next_, kButtonZ);
    }
}

// --- Step 2: the box puzzle ----------------------------------------------------------------------------

void TutorialScene::showPuzzle() {
    // Both the button and a tap can ask for the puzzle; only the first request may build it.
    if (step_ != kIntroStep)
        return;
    step_ = kPuzzleStep;
    const eng::Size screen = getScreenSize();
    if (eng::Node* intro = getChildByTag(kIntroTag)) {
        // The panel stays in the scene while it slides out, so it gives up its tag to no longer be
        // found as the intro. Stopping its actions keeps the unfolding from running on during the
        // slide.
        intro->setTag(-1);
        intro->stopAllActions();
        intro->runAction(eng::Sequence::create(eng::MoveBy::create(kSlideSeconds, {-screen.width, 0.f}),
                                               eng::RemoveSelf::create()));
    }
    if (next_) {
        next_->removeFromParent();
        next_ = nullptr;
    }

    eng::Node* node = eng::Node::create();
    node->setTag(kPuzzleTag);
    // The node starts one screen width to the right and the move below brings it back by the same
    // width. At rest it stands at x = 0, where its coordinates equal the screen's, as the pieces'
    // positions require.
    node->setPosition(screen.width, 0.f);
    if (WizardText* caption = WizardText::create(L_STR(3))) {
        caption->setPosition(getCenter() + eng::Vec2(0.f, 524.f));
        node->addChild(caption);
    }
    if (eng::Sprite* outline = eng::Sprite::createWithSpriteFrameName("wizard/box_gray.png")) {
        outline->setScale(BoxPiece::kScale);
        outline->setPosition(getCenter() + eng::Vec2(0.f, 202.f));
        node->addChild(outline);
    }
    for (int i = 0; i < BoxPiece::kCount; ++i) {
        pieces_[size_t(i)] = BoxPiece::create(i);
        if (pieces_[size_t(i)])
            node->addChild(pieces_[size_t(i)], kPieceZ);
    }
    finger_ = eng::Sprite::createWithSpriteFrameName("wizard/finger.png");
    if (finger_) {
        finger_->setOpacity(0);
        node->addChild(finger_, kFingerZ);
    }
    node->runAction(eng::MoveBy::create(kSlideSeconds, {-screen.width, 0.f}));
    addChild(node, kPieceZ);
    nextPiece_ = 0;
    // Comes after the pieces and the finger exist, since showFinger() does nothing without them.
    showFinger(0);
}

void TutorialScene::showFinger(int index) {
    BoxPiece* piece = getPiece(index);
    if (!finger_ || !piece)
        return;
    // The loop for the previous piece repeats forever and has to be stopped. The finger is hidden
    // as well, in case it was caught halfway along its path.
    finger_->stopAllActions();
    finger_->setOpacity(0);
    const eng::Vec2 drop(0.f, kFingerDrop);
    // One round takes 0.1 + 0.8 + 0.1 + 0.4 = 1.4 s. Both ends of the path are worked out now, so
    // they stay the same when the piece is dragged and dropped elsewhere.
    finger_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Place::create(piece->getPosition() - drop), eng::FadeIn::create(0.1f),
                              eng::MoveTo::create(0.8f, piece->getDest() - drop), eng::FadeOut::create(0.1f),
                              eng::DelayTime::create(0.4f))));
}

bool TutorialScene::onTouchBegan(eng::Touch* touch) {
    touchDownSecond_ = eng::Clock::nowSeconds();
    touchDownAt_ = touch->getLocation();
    if (step_ == kPuzzleStep) {
        // Only the piece whose turn it is can be picked up; touching another one has no effect.
        BoxPiece* piece = getPiece(nextPiece_);
        eng::Node* node = puzzle();
        if (piece && node &&
            piece->getBoundingBox().containsPoint(node->convertToNodeSpace(touch->getLocation()))) {
            piece->stopAllActions();
            piece->setSelected(true);
        }
    }
    // Accepted even when no piece was hit: the intro step needs the end of the touch to recognise
    // a tap.
    return true;
}

void TutorialScene::onTouchMoved(eng::Touch* touch) {
    if (step_ != kPuzzleStep)
        return;
    BoxPiece* piece = getPiece(nextPiece_);
    if (piece && piece->isSelected())
        piece->setPosition(piece->getPosition() + (touch->getLocation() - touch->getPreviousLocation()));
}

void TutorialScene::onTouchEnded(eng::Touch* touch) {
    if (step_ == kIntroStep) {
        const eng::Vec2 moved = touch->getLocation() - touchDownAt_;
        // A tap has to end in the same clock second as it began and near the same point. The
        // distance is compared squared, which saves a root: a drift of 3 by 4 counts as 25.
        if (eng::Clock::nowSeconds() == touchDownSecond_ &&
            moved.x * moved.x + moved.y * moved.y < kTapDistanceSquared)
            showPuzzle();
        return;
    }
    if (step_ != kPuzzleStep)
        return;
    BoxPiece* piece = getPiece(nextPiece_);
    if (!piece || !piece->isSelected())
        return;
    // A piece let go too far from its place stays where it was dropped, unselected, and can be
    // picked up again from there.
    piece->setSelected(false);
    if (!piece->isInPlace())
        return;
    piece->moveToDest();
    // With three pieces, indexes 0 and 1 hand over to the next piece and 2 falls through to the
    // end of the puzzle.
    if (nextPiece_ < BoxPiece::kCount - 1) {
        ++nextPiece_;
        showFinger(nextPiece_);
        return;
    }
    nimbo::onEvent("Tutorial_puzzle_finish");
    showDog();
}

// --- Step 3: the dog -----------------------------------------------------------------------------------

void TutorialScene::showDog() {
    if (step_ != kPuzzleStep)
        return;
    step_ = kDogStep;
    if (eng::Node* node = puzzle())
        node->removeFromParent();
    // The pieces and the finger were children of the removed node, so these pointers must not be
    // used again.
    pieces_ = {};
    finger_ = nullptr;
    Sounds::playEffect(Sounds::kWizardDone);

    if (eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("done/light.png")) {
        light->setPosition(getCenter() + eng::Vec2(0.f, 300.f));
        light->setScale(2.65f);
        light->setOpacity(0);
        // The three actions run side by side: the light turns without end while it fades in and
        // sinks by 280, from 300 to 20 above the centre.
        light->runAction(eng::RepeatForever::create(eng::RotateBy::create(6.f, 360.f)));
        light->runAction(eng::FadeIn::create(0.5f));
        light->runAction(eng::MoveBy::create(1.f, {0.f, -280.f}));
        addChild(light, kLightZ);
    }
    dog_ = createOwnPet(false);
    // Without a dog nothing would make the call that opens the messages, so the story moves on
    // directly.
    if (!dog_) {
        showNameMenu();
        return;
    }
    dog_->setPosition(getCenter() + eng::Vec2(0.f, 342.f));
    addChild(dog_, kDogZ);
    startPetOutOfBox(dog_, true, [this] { showNameMenu(); });
    dog_->runAction(
        eng::Sequence::create(eng::ScaleTo::create(0.1f, 20.f), eng::ScaleTo::create(0.2f, 11.f),
                              eng::MoveBy::create(1.f, {0.f, -280.f}),
                              eng::CallFunc::create([this] { setPetAnimationPaused(dog_, false); })));
    // Each bark gets a key of its own, "bark0", "bark1" and so on, so that they are scheduled as
    // separate timers.
    for (size_t i = 0; i < kBarkTimes.size(); ++i)
        scheduleOnce([](float) { Sounds::playEffect(Sounds::kDogShout); }, kBarkTimes[i],
                     "bark" + std::to_string(i));
}

void TutorialScene::dogSays(const std::string& text) {
    // The text is remembered even when there is no dog to show it.
    dogText_ = text;
    if (dog_)
        showPetTips(dog_, text, 0.f);
}

void TutorialScene::showMessages(std::vector<std::string> texts, std::function<void()> onDone, size_t index) {
    // The function calls itself with the next index on each press. Three texts are shown for 0, 1
    // and 2, and index 3 ends the series.
    if (index >= texts.size()) {
        // The button goes before onDone runs, because onDone may start another series, which then
        // creates its own button instead of losing it here.
        if (next_) {
            next_->removeFromParent();
            next_ = nullptr;
        }
        if (onDone)
            onDone();
        return;
    }
    dogSays(texts[index]);
    // One button serves the whole series; from the second text on only its fade and its callback
    // are set anew.
    if (!next_) {
        next_ = WizardNextButton::create();
        if (!next_)
            return;
        addChild(next_, kButtonZ);
    }
    next_->fadeInDelay(0.5f);
    next_->setCallBack(
        [this, texts = std::move(texts), onDone = std::move(onDone), index](KPQButton* button) {
            // The button may be removed, and this callback replaced, by what it starts: the next step gets
            // its own copies of the texts, and nothing here is touched after.
            eng::RefPtr<KPQButton> hold(button);
            // The last press runs onDone from inside this callback, so the scene is held until the
            // call returns.
            eng::RefPtr<TutorialScene> keep(this);
            Sounds::playEffect(Sounds::kClick);
            showMessages(texts, onDone, index + 1);
        });
}

void TutorialScene::showNameMenu() {
    // After the third message the bubble is hidden to make way for the name dialog. The birthday
    // part starts from that dialog's callback, not from the next button.
    showMessages({L_STR(4), L_STR(5), L_STR(6)}, [this] {
        dogText_.clear();
        if (dog_)
            hidePetTips(dog_);
        showPetNameDialog([this] {
            nimbo::onEvent("Tutorial_dog_name_save");
            askBirthDay();
        });
    });
}

void TutorialScene::askBirthDay() {
    showMessages({L_STR(7), L_STR(11)}, [this] {
        if (BirthDayDialog* dialog = BirthDayDialog::show(this))
            dialog->setDismissCallback([this] { showPlayMenu(); });
        else
            showPlayMenu();
    });
}

void TutorialScene::showPlayMenu() {
    showMessages({L_STR(8)}, [this] {
        // Said directly and not through showMessages(), so no next button appears and the play
        // button is the way on.
        dogSays(L_STR(9));
        play_ = createPetPlayButton();
        addChild(play_, kButtonZ);
        Align(play_).rightMargin(16.f).bottomMargin(148.f + getSafeBottom());
        if (auto* sparkle = eng::ParticleSystem::create("res/particle_entry.plist")) {
            // The sparkle copies the button's position, so it has to come after the button is
            // aligned. Its order of one less puts it behind the button.
            sparkle->setPosition(play_->getPosition());
            addChild(sparkle, kButtonZ - 1);
        }
        arrow_ = TipsArrow::create();
        if (arrow_) {
            addChild(arrow_, kArrowZ);
            arrow_->showAt(play_, TipsArrow::kAbove);
        }
    });
}

} // namespace game
