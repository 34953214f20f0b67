/*
 * Taps through the language dialog on a running screen and checks what OK leaves behind: the
 * language setting, the texts looked up and the scene on show. The screen is a RebuildableScene
 * whose state object makes a fresh scene of the same kind, so a restart shows up as a different
 * pointer of the same type. Each test sets the device language on the host first and then calls
 * open(), because row() and choose() read the dialog that open() stores.
 */
#include "game/ui/LangDialog.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LangOption.h"
#include "game/ui/SceneState.h"
#include "game/ui/Stateful.h"
#include "tests/support/ShellSceneFixture.h"

using namespace game;

namespace {

// A screen that rebuilds itself as a new screen of the same kind.
class RebuildableScene : public eng::Scene, public Stateful {
public:
    static RebuildableScene* create() {
        auto* scene = new RebuildableScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    SceneState* getState() override;
};

class RebuildState : public SceneState {
public:
    eng::Scene* restore() override { return RebuildableScene::create(); }
};

SceneState* RebuildableScene::getState() {
    auto* state = new RebuildState();
    state->autorelease();
    return state;
}

struct LangDialogSceneTest : testsupport::ShellSceneFixture {
    void SetUp() override {
        ShellSceneFixture::SetUp();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        screen = RebuildableScene::create();
        app->runScene(screen);
        app->tick();
    }
    // Gives nullptr when no option has the language, so ask only for languages the dialog lists.
    LangOption* row(int language) const {
        for (LangOption* option : dialog->getOptions())
            if (option->getLanguage() == language)
                return option;
        return nullptr;
    }
    void open() {
        dialog = LangDialog::show();
        ASSERT_NE(dialog, nullptr);
        app->advance(0.3);
    }
    void choose(int language) {
        tapNode(row(language));
        tapNode(dialog->getOkButton());
        app->advance(1.0); // the dialog closes, a restart fades over
    }

    eng::Scene* screen = nullptr;
    LangDialog* dialog = nullptr;
};

} // namespace

TEST_F(LangDialogSceneTest, ChoosingEnglishOnAChineseDeviceStoresItAndRebuildsTheScreen) {
    host.setText("getLanguage", "zh");
    EXPECT_EQ(L_STR(1), "跳过");
    open();
    EXPECT_EQ(dialog->getContent()->getContentSize(), LangDialog::kSize);
    EXPECT_TRUE(row(kLanguageChinese)->isSelected());
    EXPECT_FALSE(row(kLanguageEnglish)->isSelected());
    EXPECT_EQ(row(kLanguageChinese)->getPosition(), eng::Vec2(347.f, 442.f));
    EXPECT_EQ(row(kLanguageEnglish)->getPosition(), eng::Vec2(347.f, 322.f));
    EXPECT_EQ(dialog->getOkButton()->getPosition(), eng::Vec2(347.f, 122.f));

    // Held so that the old scene's memory cannot be given to the new one, which could make the two
    // pointers equal even after a rebuild.
    eng::RefPtr<eng::Scene> before(screen);
    choose(kLanguageEnglish);
    EXPECT_EQ(Settings::getLang(), kLanguageEnglish);
    EXPECT_EQ(L_STR(1), "SKIP");
    EXPECT_NE(app->runningScene(), before.get()) << "the screen is built again";
    EXPECT_NE(dynamic_cast<RebuildableScene*>(app->runningScene()), nullptr);
}

TEST_F(LangDialogSceneTest, KeepingTheLanguageOnlyCloses) {
    // A device language other than Chinese shows English, and English is the marked row.
    host.setText("getLanguage", "ja");
    open();
    EXPECT_TRUE(row(kLanguageEnglish)->isSelected());
    EXPECT_EQ(dialog->getSelectedLanguage(), kLanguageEnglish);

    // A row only marks the choice; OK on the same language stores nothing.
    tapNode(row(kLanguageChinese));
    EXPECT_TRUE(row(kLanguageChinese)->isSelected());
    EXPECT_FALSE(row(kLanguageEnglish)->isSelected());
    // Closing takes the dialog out of its parent, so this reference keeps it alive for the checks
    // that follow choose().
    eng::RefPtr<LangDialog> keep(dialog);
    choose(kLanguageEnglish);
    EXPECT_TRUE(keep->isDismissed());
    EXPECT_EQ(keep->getParent(), nullptr);
    EXPECT_EQ(app->runningScene(), screen);
    // Had OK stored the marked row, this would read back as English.
    EXPECT_EQ(Settings::getLang(), kLanguageJapanese) << "still the device's language, nothing stored";
}
