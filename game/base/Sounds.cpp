/*
 * Plays effects and background music while remembering what was started. One shared state holds
 * the latest play id of each effect type and the track believed to be current. Starting a sound
 * consults Settings first, but stopping does not, so a sound can still be stopped after its switch
 * went off.
 */
#include "game/base/Sounds.h"

#include "engine/platform/AudioEngine.h"
#include "game/base/Settings.h"

namespace game {

namespace {

// Indexed directly by EffectType, so the order must match the enum; kClick and kTap share one
// file.
constexpr const char* kEffectFiles[Sounds::kEffectCount] = {
    "sfx/click.mp3",     "sfx/click.mp3",      "sfx/win.mp3",      "sfx/wizard_done.mp3",
    "sfx/dog_shout.mp3", "sfx/shit_clean.mp3", "sfx/cleaning.mp3", "sfx/cat.mp3",
    "sfx/camera.mp3",    "sfx/brick.mp3",      "sfx/bus.mp3",
};

enum class Track { kNone, kHome, kGame };

struct SoundState {
    int playIds[Sounds::kEffectCount];
    Track track = Track::kNone;

    // Ids start out invalid so that stopEffect before a first play makes no engine call.
    SoundState() {
        for (int& id : playIds)
            id = eng::AudioEngine::kInvalidPlayId;
    }
};

SoundState& state() {
    static SoundState soundState;
    return soundState;
}

bool isValid(Sounds::EffectType type) {
    return type >= 0 && type < Sounds::kEffectCount;
}

bool isMusicLoaded() {
    auto& audio = eng::AudioEngine::getInstance();
    return audio.isBackgroundMusicPlaying() || audio.isBackgroundMusicPaused();
}

} // namespace

const char* Sounds::getEffectFile(EffectType type) {
    return isValid(type) ? kEffectFiles[type] : "";
}

const char* Sounds::getMusicFile(bool inGame) {
    return inGame ? "sfx/game.mp3" : "sfx/bg.mp3";
}

void Sounds::preloadEffects() {
    auto& audio = eng::AudioEngine::getInstance();
    for (const char* file : kEffectFiles)
        audio.preloadEffect(file);
}

void Sounds::playEffect(EffectType type, bool loop) {
    if (!isValid(type) || !Settings::isSoundOn())
        return;
    // A new play overwrites the id of an earlier one of the same type, so stopEffect reaches just
    // the latest.
    state().playIds[type] = eng::AudioEngine::getInstance().playEffect(kEffectFiles[type], loop, 0.f, 1.f);
}

void Sounds::stopEffect(EffectType type) {
    if (!isValid(type))
        return;
    int& id = state().playIds[type];
    if (id != eng::AudioEngine::kInvalidPlayId)
        eng::AudioEngine::getInstance().stopEffect(id);
    id = eng::AudioEngine::kInvalidPlayId;
}

int Sounds::getPlayId(EffectType type) {
    return isValid(type) ? state().playIds[type] : eng::AudioEngine::kInvalidPlayId;
}

void Sounds::playBackgroundMusic(bool inGame) {
    if (!Settings::isMusicOn())
        return;
    auto& audio = eng::AudioEngine::getInstance();
    const Track wanted = inGame ? Track::kGame : Track::kHome;
    Track& current = state().track;
    // The other track is stopped before the new one starts. With kHome current and kGame wanted,
    // the state passes through kNone and ends at kGame if the start succeeds.
    if (current != wanted && current != Track::kNone) {
        audio.stopBackgroundMusic();
        current = Track::kNone;
    }
    // A paused track counts as playing: whoever paused it resumes it.
    if (current == wanted && isMusicLoaded())
        return;
    // A failed start is recorded as kNone, so the next request tries again.
    current = audio.playBackgroundMusic(getMusicFile(inGame), true) ? wanted : Track::kNone;
}

void Sounds::stopBackgroundMusic() {
    if (isMusicLoaded())
        eng::AudioEngine::getInstance().stopBackgroundMusic();
    state().track = Track::kNone;
}

void Sounds::pauseMusic() {
    eng::AudioEngine::getInstance().pauseBackgroundMusic();
}

void Sounds::resumeMusic() {
    eng::AudioEngine::getInstance().resumeBackgroundMusic();
}

} // namespace game
