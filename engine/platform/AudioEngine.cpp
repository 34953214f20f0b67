/*
 * Holds the bookkeeping that is common to the audio back ends: it resolves paths, clamps values,
 * numbers the plays and tracks the music state, then calls the virtual functions that do the
 * sounding. Music moves between stopped, playing and paused, and a pause, resume or stop that does
 * not fit the current state does nothing. The engine is made on first use and lasts until `end`.
 */
#include "engine/platform/AudioEngine.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MixerAudioEngine.h"
#include "engine/platform/SilentAudioEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace eng {
namespace {

// The holder is allocated and never freed, so exit-time destructors do not touch the engine; `end`
// is what destroys it.
std::unique_ptr<AudioEngine>& instance() {
    static auto* engine = new std::unique_ptr<AudioEngine>();
    return *engine;
}

float clamped(float value, float low, float high) {
    return std::clamp(value, low, high);
}

} // namespace

AudioEngine& AudioEngine::getInstance() {
    auto& engine = instance();
    if (engine)
        return *engine;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) {
        log("audio: dummy driver, sound is off");
    } else {
        // A failed open leaves `engine` null and the reason in `error`; the fallback below then
        // fills it, so the reference returned is always valid.
        std::string error;
        engine = MixerAudioEngine::open(error);
        if (!engine)
            log("audio: no device (%s), sound is off", error.c_str());
    }
    if (!engine)
        engine = std::make_unique<SilentAudioEngine>();
    return *engine;
}

void AudioEngine::end() {
    instance().reset();
}

std::string AudioEngine::resolve(const std::string& path) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty())
        logWarning("audio: %s not found", path.c_str());
    return full;
}

int AudioEngine::playEffect(const std::string& path, bool loop, float pan, float gain) {
    std::string full = resolve(path);
    if (full.empty())
        return kInvalidPlayId;
    // The id is spent even if the start fails: when play 5 cannot start, the next one gets 6.
    int playId = nextPlayId_++;
    if (!startEffect(playId, full, loop, clamped(pan, -1.f, 1.f), clamped(gain, 0.f, 1.f)))
        return kInvalidPlayId;
    return playId;
}

void AudioEngine::stopEffect(int playId) {
    if (playId != kInvalidPlayId)
        haltEffect(playId);
}

void AudioEngine::stopAllEffects() {
    haltAllEffects();
}

bool AudioEngine::isEffectPlaying(int playId) const {
    return playId != kInvalidPlayId && effectSounding(playId);
}

bool AudioEngine::preloadEffect(const std::string& path) {
    std::string full = resolve(path);
    return !full.empty() && loadEffect(full);
}

void AudioEngine::unloadEffect(const std::string& path) {
    // Skips `resolve`, so unloading a file that cannot be found logs no warning.
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (!full.empty())
        freeEffect(full);
}

void AudioEngine::setEffectsVolume(float volume) {
    volume = clamped(volume, 0.f, 1.f);
    // Compared after clamping: at volume 1, a request for 1.5 becomes 1 and the back end is not
    // called.
    if (volume == effectsVolume_)
        return;
    effectsVolume_ = volume;
    applyEffectsVolume();
}

bool AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // The old track is halted before the new path is looked up, so a missing file ends in silence
    // with the state kStopped, not in the old music.
    if (musicState_ != MusicState::kStopped)
        stopBackgroundMusic();
    std::string full = resolve(path);
    if (full.empty() || !startMusic(full, loop))
        return false;
    musicState_ = MusicState::kPlaying;
    return true;
}

void AudioEngine::stopBackgroundMusic() {
    if (musicState_ == MusicState::kStopped)
        return;
    haltMusic();
    musicState_ = MusicState::kStopped;
}

void AudioEngine::pauseBackgroundMusic() {
    if (musicState_ != MusicState::kPlaying)
        return;
    pauseMusic();
    musicState_ = MusicState::kPaused;
}

void AudioEngine::resumeBackgroundMusic() {
    if (musicState_ != MusicState::kPaused)
        return;
    resumeMusic();
    musicState_ = MusicState::kPlaying;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    // The state stays kPlaying when a track that does not loop runs out, so the back end is asked
    // too.
    return musicState_ == MusicState::kPlaying && musicSounding();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    volume = clamped(volume, 0.f, 1.f);
    if (volume == musicVolume_)
        return;
    musicVolume_ = volume;
    applyMusicVolume();
}

} // namespace eng
