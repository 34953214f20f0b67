/*
 * Checks the text field from focus to display in a headless app. A tap or openKeyboard makes the
 * field the client of the shared TextInput; text and keys sent there are then filtered, cut to the
 * maximum length and shown in a label. The fixture builds a scene with one field, a delegate that
 * records what it is told and keyboard callbacks that log opening and closing. Editing ends on the
 * return key, on a touch elsewhere or when the field leaves the scene.
 */
#include "engine/nodes/Label.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/TextInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Turns each delegate call into one string, so a single comparison covers both order and content.
// editBoxReturn takes its text from the box and so shows what the field holds at that moment.
struct Recorder : EditBoxDelegate {
    std::vector<std::string> heard;
    void editBoxEditingDidBegin(EditBox*) override { heard.push_back("began"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        heard.push_back("changed " + text);
    }
    void editBoxReturn(EditBox* box) override { heard.push_back("return " + box->getText()); }
    void editBoxEditingDidEnd(EditBox*) override { heard.push_back("ended"); }
};

// A 400 x 60 field centred at (375, 600), with the platform keyboard recorded.
struct EditFixture {
    // Declared first, so they outlive the scene, which tells the delegate when it ends.
    Recorder recorder;
    std::vector<std::string> keyboard;
    // Members are initialised in the order of declaration, so the app exists before the scene and
    // the field are created.
    HeadlessApp app;
    Scene* scene = Scene::create();
    EditBox* box = EditBox::create(Size(400, 60));

    EditFixture() {
        box->setPosition(375, 600);
        box->setDelegate(&recorder);
        box->setPlaceHolder("Your name");
        scene->addChild(box);
        TextInput::getInstance().setKeyboard({[this](const Rect& r) {
                                                  keyboard.push_back("open " + std::to_string(int(r.minX())) +
                                                                     "," + std::to_string(int(r.minY())));
                                              },
                                              [this] { keyboard.push_back("close"); }});
        app.runScene(scene);
        app.tick();
    }
    // The callbacks capture `this` but are held by a singleton, so they must be gone before the
    // fixture is. This body runs before the members are destroyed, so closing the keyboard during
    // the app's teardown is not recorded.
    ~EditFixture() { TextInput::getInstance().setKeyboard({}); }
    void type(const std::string& text) { TextInput::getInstance().insertText(text); }
};

} // namespace

TEST(EditBox, ATapFocusesItAndOpensTheKeyboardOverTheField) {
    EditFixture f;
    EXPECT_FALSE(f.box->isEditing());
    EXPECT_TRUE(f.box->getPlaceholderLabel()->isVisible());
    f.app.tap({375, 600});
    EXPECT_TRUE(f.box->isEditing());
    EXPECT_EQ(TextInput::getInstance().getClient(), f.box);
    // The lower-left corner of the field: (375 - 400 / 2, 600 - 60 / 2) = (175, 570).
    EXPECT_EQ(f.keyboard, std::vector<std::string>{"open 175,570"});
    EXPECT_EQ(f.recorder.heard, std::vector<std::string>{"began"});
    f.type("Rex");
    EXPECT_EQ(f.box->getText(), "Rex");
    EXPECT_FALSE(f.box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(f.box->getTextLabel()->getString(), "Rex");
}

TEST(EditBox, TakesTypedTextUpToItsMaximumInWholeCharacters) {
    EditFixture f;
    f.box->setMaxLength(5);
    f.box->openKeyboard();
    // 3-byte characters: five of them fit, never a part of the sixth.
    f.type("\xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC");
    // Three characters are in and three more arrive, but only two fit under the maximum of 5. The
    // text ends at 15 bytes, so the limit counts characters and not bytes.
    f.type("\xE5\x9B\xBE\xE6\x8B\xBC\xE5\x9B\xBE");
    EXPECT_EQ(f.box->getText(), "\xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC");
    f.type("x");
    // The three entries are "began" and one change for each of the two inserts that altered the
    // text.
    EXPECT_EQ(f.recorder.heard.size(), 3u) << "a full field reports no change";
    // Backspace takes one whole character.
    TextInput::getInstance().editKey(TextEditKey::kBackspace);
    EXPECT_EQ(f.box->getText(), "\xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC\xE5\x9B\xBE");
    // setText is cut to the maximum too, and is no change by the player.
    f.box->setText("abcdefgh");
    EXPECT_EQ(f.box->getText(), "abcde");
    EXPECT_EQ(f.recorder.heard.back(), "changed \xE6\x8B\xBC\xE5\x9B\xBE\xE6\x8B\xBC\xE5\x9B\xBE");
}

TEST(EditBox, ReturnReportsTheTextAndEndsEditing) {
    EditFixture f;
    f.app.tap({375, 600});
    f.type("hi");
    TextInput::getInstance().editKey(TextEditKey::kReturn);
    EXPECT_EQ(f.recorder.heard, (std::vector<std::string>{"began",
                                                          "changed h"
                                                          "i",
                                                          "return hi", "ended"}));
    EXPECT_FALSE(f.box->isEditing());
    EXPECT_FALSE(TextInput::getInstance().isActive());
    EXPECT_EQ(f.keyboard.back(), "close");
    // Without a client the text goes nowhere, so the field keeps what it had.
    f.type("more");
    EXPECT_EQ(f.box->getText(), "hi");
}

TEST(EditBox, CompositionShowsWithoutEnteringTheTextUntilCommitted) {
    EditFixture f;
    f.box->setMaxLength(3);
    f.box->openKeyboard();
    f.type("ab");
    // Together with "ab" this makes five characters against a maximum of 3, yet it is kept whole:
    // the limit applies to committed text.
    TextInput::getInstance().setCompositionText("pin");
    EXPECT_EQ(f.box->getText(), "ab");
    EXPECT_EQ(f.box->getCompositionText(), "pin");
    // Backspace belongs to the IME while it composes.
    TextInput::getInstance().editKey(TextEditKey::kBackspace);
    EXPECT_EQ(f.box->getText(), "ab");
    f.type("\xE6\x8B\xBC\xE5\x9B\xBE");
    // The commit brings two characters but there is room for one, so the second is dropped.
    // Committing also clears the composition.
    EXPECT_EQ(f.box->getText(), "ab\xE6\x8B\xBC");
    EXPECT_EQ(f.box->getCompositionText(), "");
}

TEST(EditBox, InputModesAndLineBreaksFilterWhatIsTyped) {
    // Only the unwanted characters are dropped, not the whole insert. A single line loses the line
    // break and turns the tab into a space, numeric loses the letter and the dot, decimal keeps
    // the first dot only, and an e-mail address loses the space.
    const std::tuple<EditBox::InputMode, const char*, const char*> cases[] = {
        {EditBox::InputMode::kSingleLine, "two\nlines\there", "twolines here"},
        {EditBox::InputMode::kNumeric, "12a3.4", "1234"},
        {EditBox::InputMode::kDecimal, "1.2.3", "1.23"},
        {EditBox::InputMode::kEmailAddress, "a b@c", "ab@c"}};
    for (auto [mode, typed, expected] : cases) {
        // A new field for each row, so no text is carried from one mode to the next.
        EditFixture f;
        f.box->setInputMode(mode);
        f.box->openKeyboard();
        f.type(typed);
        EXPECT_EQ(f.box->getText(), expected) << typed;
    }
}

TEST(EditBox, ATouchOutsideOrAnotherFieldEndsEditing) {
    EditFixture f;
    EditBox* other = EditBox::create(Size(400, 60));
    other->setPosition(375, 300);
    f.scene->addChild(other);
    f.app.tap({375, 600});
    ASSERT_TRUE(f.box->isEditing());
    // This point is inside the second field (y 270 to 330) and outside the first (570 to 630), so
    // one tap both ends editing and starts it elsewhere.
    f.app.tap({375, 300});
    EXPECT_FALSE(f.box->isEditing());
    EXPECT_TRUE(other->isEditing());
    EXPECT_EQ(TextInput::getInstance().getClient(), other);
    // Outside both fields, so no client takes over.
    f.app.tap({375, 1000});
    EXPECT_FALSE(other->isEditing());
    EXPECT_FALSE(TextInput::getInstance().isActive());
}

TEST(EditBox, APasswordShowsBulletsAndLongTextKeepsItsEndInView) {
    EditFixture f;
    f.box->setInputFlag(EditBox::InputFlag::kPassword);
    f.box->openKeyboard();
    f.type("abc");
    // One bullet for each typed character, three bytes each in UTF-8.
    EXPECT_EQ(f.box->getTextLabel()->getString(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    f.box->setInputFlag(EditBox::InputFlag::kNone);
    // Far wider than the field, so the label has to move left until its start lies outside.
    f.type(std::string(80, 'w'));
    Label* label = f.box->getTextLabel();
    // Brings the label's size up to date with the new text before it is measured.
    label->updateContent();
    float right = label->getPositionX() + label->getContentSize().width;
    EXPECT_LT(label->getPositionX(), 0.f);
    EXPECT_LE(right, 400.f - EditBox::kDefaultPadding);
    // Together with the check above, this holds the end of the text within 10 units of the padded
    // right edge: scrolled far enough to be seen, but not further.
    EXPECT_GT(right, 400.f - EditBox::kDefaultPadding - 10.f);
}

TEST(EditBox, LeavingTheSceneEndsEditing) {
    EditFixture f;
    f.box->openKeyboard();
    f.box->removeFromParent();
    EXPECT_FALSE(TextInput::getInstance().isActive());
    // The delegate is told even when the field is simply removed, so it must still be alive at
    // that point.
    EXPECT_EQ(f.recorder.heard.back(), "ended");
}
