/*
 * Sets up and takes down the surroundings in which the game's screens run in tests. Much of that
 * state is global (search paths, caches, scene stack, ads, account hooks, server address), so
 * SetUp resets it before the headless app is made and TearDown resets it again after the app is
 * gone. The helpers then drive the screens: they answer a sign-in, script archive entries, tap
 * nodes and open a screen by name.
 */
#include "tests/support/ShellSceneFixture.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "game/base/BuildConfig.h"
#include "game/economy/KPQAd.h"
#include "game/shell/ScreenDirectory.h"
#include "game/ui/SceneStack.h"

#include <nlohmann/json.hpp>

namespace testsupport {

namespace {

const char* const kSheets[] = {"splash", "pet", "v2", "pet2", "flags", "shop", "gallery", "tutorial"};

} // namespace

// The hooks capture this object, so it must stay in place for as long as the splash scene holds
// them. TearDown takes them away before the fixture's account is destroyed.
game::SplashScene::Account ScriptedAccount::hooks() {
    return {[this] { return signedIn; }, [this] { return signedInBy3rdParty; },
            [this](std::function<void(bool)> callback) {
                ++signInCalls;
                pending = std::move(callback);
            }};
}

bool ScriptedAccount::answer(bool ok) {
    if (!pending)
        return false;
    // The callback is moved out and pending cleared before the call, so that the callback may
    // start another sign-in without it being wiped here. signedIn is set first as well, so code
    // run by the callback already sees the result.
    auto callback = std::move(pending);
    pending = nullptr;
    signedIn = ok;
    callback(ok);
    return true;
}

PackagedResources::PackagedResources() {
    searchPaths_.putFirst(TESSALY_RES_DIR);
    // Both caches outlive a single test, so sheets loaded by an earlier one are dropped: the
    // frames by their .plist file and the texture by its .png key.
    for (const char* sheet : kSheets) {
        eng::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(std::string("res/") + sheet +
                                                                        ".plist");
        eng::TextureCache::getInstance().removeTextureForKey(std::string("res/") + sheet + ".png");
    }
}

PackagedResources::~PackagedResources() = default;

void ShellSceneFixture::SetUp() {
    GameStorageFixture::SetUp();
    // Requests the screens make on their own go to a closed loopback port and fail at once.
    previousApiBase_ = nimbo::BuildConfig::shared().apiBaseUrl;
    nimbo::BuildConfig::shared().apiBaseUrl = "http://127.0.0.1:9/api/";
    resources.emplace();
    game::SceneStack::clear();
    game::KPQAd::reset();
    game::SplashScene::setAccount(account.hooks());
    app.emplace();
}

// The app goes first, while the hooks, paths and storage it may use still stand. The base fixture,
// set up first, is torn down last.
void ShellSceneFixture::TearDown() {
    app.reset();
    game::SplashScene::setAccount({});
    game::SceneStack::clear();
    // SetUp installs no home factory, but a test may have, and it must not reach the next one.
    game::SceneStack::setHomeFactory({});
    game::KPQAd::reset();
    resources.reset();
    nimbo::BuildConfig::shared().apiBaseUrl = previousApiBase_;
    GameStorageFixture::TearDown();
}

void ShellSceneFixture::tapNode(const eng::Node* node) {
    // The qualifier is needed, since the member of the same name hides the free function.
    testsupport::tapNode(*app, node);
}

void ShellSceneFixture::packageTwoSmallLevels() {
    nlohmann::json index = nlohmann::json::array();
    // A picture is stored under its id as text, and the list of ids and names under "index".
    for (int id : {1, 2}) {
        index.push_back({{"id", id}, {"name", "Level " + std::to_string(id)}});
        host.setZipEntry(
            "builtin.dat", std::to_string(id),
            nlohmann::json::to_msgpack(nlohmann::json{
                {"shapes", {{{3, 1, 15}, {4, 1, 15}}, {{3, 2, 4}, {4, 2, 4}}, {{3, 3, 10}, {4, 3, 10}}}}}));
    }
    host.setZipEntry("builtin.dat", "index", nlohmann::json::to_msgpack(index));
}

void tapNode(eng::HeadlessApp& app, const eng::Node* node) {
    // The middle is taken in the node's own coordinates and then converted, so the position and
    // scale of its parents count.
    const eng::Size size = node->getContentSize();
    app.tap(node->convertToWorldSpace({size.width / 2, size.height / 2}));
}

// Finding and opening can each fail, and both put their reason in the same error string.
testing::AssertionResult openScreen(const std::string& name) {
    std::string error;
    auto request = game::ScreenDirectory::find(name, error);
    if (!request)
        return testing::AssertionFailure() << name << ": " << error;
    if (!game::ScreenDirectory::open(*request, error))
        return testing::AssertionFailure() << name << ": " << error;
    return testing::AssertionSuccess();
}

} // namespace testsupport
