/*
 * Turns names and strings into engine input. Touches, the back key and named keys go to the
 * director's event dispatcher; typed text, composition text and edit keys go to the TextInput
 * singleton; a dropped path goes to a bridge function. The class keeps no state, so the caller is
 * responsible for the order of touch phases. Two name tables serve the two destinations, and key()
 * and textKey() send nothing for a name their table lacks.
 */
#include "host/desktop/GameInput.h"

#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextInput.h"
#include "game/bridge/HostCallbacks.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace desktop {

// Each phase uses touch id 0, so the dispatcher sees a single finger. `point` is ignored for
// "cancelled".
bool GameInput::touch(const std::string& phase, eng::Vec2 point) {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    if (phase == "began")
        events->touchBegan(0, point);
    else if (phase == "moved")
        events->touchMoved(0, point);
    else if (phase == "ended")
        events->touchEnded(0, point);
    else if (phase == "cancelled")
        events->touchCancelled(0);
    else
        return false;
    return true;
}

// Press and release go out in the same call, so no frame passes between them.
void GameInput::back() {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->keyPressed(eng::KeyCode::kBack);
    events->keyReleased(eng::KeyCode::kBack);
}

namespace {

struct NamedKey {
    const char* name;
    eng::KeyCode code;
};

// Read in both directions: keyName() goes from code to name, key() and isKeyName() start from the
// name. A key added here is also accepted by the recording parser, which checks names with
// isKeyName().
const NamedKey kNamedKeys[] = {
    {"undo", eng::KeyCode::kUndo},   {"redo", eng::KeyCode::kRedo},
    {"enter", eng::KeyCode::kEnter}, {"space", eng::KeyCode::kSpace},
    {"left", eng::KeyCode::kLeft},   {"right", eng::KeyCode::kRight},
    {"up", eng::KeyCode::kUp},       {"down", eng::KeyCode::kDown},
    {"tab", eng::KeyCode::kTab},     {"backspace", eng::KeyCode::kBackspace},
    {"h", eng::KeyCode::kH},         {"p", eng::KeyCode::kP},
};

} // namespace

std::string GameInput::keyName(eng::KeyCode key) {
    for (const NamedKey& named : kNamedKeys)
        if (named.code == key)
            return named.name;
    return "";
}

bool GameInput::isKeyName(const std::string& name) {
    for (const NamedKey& named : kNamedKeys)
        if (name == named.name)
            return true;
    return false;
}

bool GameInput::key(const std::string& key) {
    for (const NamedKey& named : kNamedKeys) {
        if (key != named.name)
            continue;
        eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
        events->keyPressed(named.code);
        events->keyReleased(named.code);
        return true;
    }
    return false;
}

void GameInput::fileDropped(const std::string& path) {
    Java_com_kpqplay_nimbo_Nimbo_onFileDropped(path.c_str());
}

void GameInput::text(const std::string& utf8) {
    eng::TextInput::getInstance().insertText(utf8);
}

void GameInput::editing(const std::string& utf8) {
    eng::TextInput::getInstance().setCompositionText(utf8);
}

// "left", "right" and "backspace" are in this table and in kNamedKeys, so the method called, not
// the name, decides whether the text field or the dispatcher gets the key.
bool GameInput::textKey(const std::string& key) {
    using E = eng::TextEditKey;
    static const std::pair<const char*, E> keys[] = {
        {"backspace", E::kBackspace}, {"delete", E::kDelete}, {"left", E::kLeft},     {"right", E::kRight},
        {"home", E::kHome},           {"end", E::kEnd},       {"return", E::kReturn}, {"escape", E::kEscape}};
    for (auto [name, editKey] : keys) {
        if (key == name) {
            eng::TextInput::getInstance().editKey(editKey);
            return true;
        }
    }
    return false;
}

std::string GameInput::runningSceneName() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene)
        return {};
    // Dereferencing makes typeid give the object's dynamic type. The name is still mangled, such
    // as "N4game9HomeSceneE" for game::HomeScene.
    const char* mangled = typeid(*scene).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates with malloc and leaves the buffer to its caller. `name` has its own
    // copy by now, and free accepts the null of a failed call.
    std::free(demangled);
    return name;
}

} // namespace desktop
