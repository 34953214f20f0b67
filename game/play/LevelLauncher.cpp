#include "game/play/LevelLauncher.h"

#include "game/bridge/Nimbo.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/play/GameScene.h"
#include "game/ui/SceneStack.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <charconv>

namespace game {
namespace {

constexpr const char* kBuiltinPrefix = "builtin:";
constexpr const char* kCellSheet = "res/v2.plist";
// The play screen's badge and the bricks that fly to it are in the dog's world sheet, loaded at once; the
// result screen's frames (some shared with the galleries and the shop) load when a sprite first needs one.
constexpr const char* kPetWorldSheet = "res/pet2.plist";
constexpr const char* kLaterSheets[] = {"res/done.plist", "res/gallery.plist", "res/shop.plist"};

// The packaged list stays loaded while its levels are played: each level's `source` points at it.
eng::RefPtr<BuiltinDataSource>& builtinSource() {
    static eng::RefPtr<BuiltinDataSource> source;
    return source;
}

LevelData* loadBuiltin(const std::string& position, std::string& error) {
    int n = 0;
    auto [end, ec] = std::from_chars(position.data(), position.data() + position.size(), n);
    if (ec != std::errc() || end != position.data() + position.size() || n < 1) {
        error = "builtin:N needs a position counted from 1, not '" + position + "'";
        return nullptr;
    }
    eng::RefPtr<BuiltinDataSource>& source = builtinSource();
    if (!source) {
        source = BuiltinDataSource::create();
        if (!source->loadCache()) {
            source = nullptr;
            error = "the packaged level list cannot be read";
            return nullptr;
        }
    }
    if (n > source->getCount()) {
        error = "there are " + std::to_string(source->getCount()) + " packaged levels, not " + position;
        return nullptr;
    }
    return source->getLevels()[size_t(n - 1)].get();
}

LevelData* loadFile(const std::string& path, std::string& error) {
    std::optional<std::string> text = eng::FileUtils::getInstance().readText(path);
    if (!text) {
        error = "cannot read the picture file '" + path + "'";
        return nullptr;
    }
    eng::RefPtr<LevelDataInternal> picture(LevelDataInternal::fromJsonText(*text));
    if (!picture || picture->shapes.empty()) {
        error = "'" + path + "' holds no picture with pieces";
        return nullptr;
    }
    LevelData* level = LevelData::create(0);
    level->data = picture;
    return level;
}

// The backdrop that hands over to the puzzle once it is on screen.
class LaunchScene : public eng::Scene {
public:
    static LaunchScene* create(LevelData* level) {
        auto* scene = new LaunchScene();
        if (!scene->init()) {
            scene->release();
            return nullptr;
        }
        scene->level_ = level;
        eng::Size screen = eng::Director::getInstance()->getVisibleSize();
        scene->addChild(eng::LayerColor::create(eng::Color4B::fromArgb(GameScene::kBackgroundColor),
                                                screen.width, screen.height));
        scene->autorelease();
        return scene;
    }

    void onEnter() override {
        Scene::onEnter();
        if (!level_)
            return;
        eng::RefPtr<LevelData> level = std::move(level_);
        scheduleOnce([level](float) { GameScene::open(level.get()); }, 0.f, "open");
    }

private:
    eng::RefPtr<LevelData> level_;
};

} // namespace

LevelData* LevelLauncher::loadLevel(const std::string& name, std::string& error) {
    if (name.rfind(kBuiltinPrefix, 0) == 0)
        return loadBuiltin(name.substr(std::string(kBuiltinPrefix).size()), error);
    return loadFile(name, error);
}

eng::Scene* LevelLauncher::createScene(LevelData* level) {
    if (!eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kCellSheet))
        eng::logWarning("WARNING: cannot load %s", kCellSheet);
    if (!eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kPetWorldSheet))
        eng::logWarning("WARNING: cannot load %s", kPetWorldSheet);
    for (const char* sheet : kLaterSheets)
        if (!eng::SpriteFrameCache::getInstance().addSpriteFramesOnDemand(sheet))
            eng::logWarning("WARNING: cannot load %s", sheet);
    // With no screen to go back to, leaving the puzzle ends the game.
    SceneStack::setHomeFactory([]() -> eng::Scene* {
        nimbo::exit();
        return nullptr;
    });
    return LaunchScene::create(level);
}

} // namespace game
