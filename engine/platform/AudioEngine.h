#pragma once

#include <string>

namespace eng {

// Sound effects and background music. Two implementations: MixerAudioEngine (SDL2_mixer) when an audio
// device opens, SilentAudioEngine otherwise (no device, or SDL_AUDIODRIVER=dummy as in CI), which keeps
// the same bookkeeping without sound so that everything else works the same.
//
// Paths name packaged resources (FileUtils search paths) or absolute files. Effects get a play id, fresh
// for every play and never reused; a play that cannot start (a missing or unreadable file, every channel
// busy) returns kInvalidPlayId. Pan runs from -1 (left) to 1 (right), gain and volumes from 0 to 1;
// values outside are clamped. An effect sounds at gain × effects volume. Main thread.
class AudioEngine {
public:
    static constexpr int kInvalidPlayId = -1;

    // The process-wide engine, chosen when first asked for.
    static AudioEngine& getInstance();
    // Stops everything and closes the device; a later getInstance opens a new engine. Shutdown calls it.
    static void end();

    virtual ~AudioEngine() = default;
    // "SDL2_mixer" or "silent".
    virtual const char* name() const = 0;

    int playEffect(const std::string& path, bool loop = false, float pan = 0.f, float gain = 1.f);
    void stopEffect(int playId);
    void stopAllEffects();
    // True while the play sounds: a looped effect until stopped, a single one until it ends (at once
    // when silent).
    bool isEffectPlaying(int playId) const;
    // Loads an effect ahead of its first play; false when the file is missing or unreadable.
    bool preloadEffect(const std::string& path);
    // Stops its plays and frees it.
    void unloadEffect(const std::string& path);
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // Starts a track (looping unless told), replacing the current one; false when it cannot play.
    bool playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const { return musicState_ == MusicState::kPaused; }
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

protected:
    // The implementation's side, with full paths and clamped values.
    virtual bool startEffect(int playId, const std::string& fullPath, bool loop, float pan, float gain) = 0;
    virtual void haltEffect(int playId) = 0;
    virtual void haltAllEffects() = 0;
    virtual bool effectSounding(int playId) const = 0;
    virtual bool loadEffect(const std::string& fullPath) = 0;
    virtual void freeEffect(const std::string& fullPath) = 0;
    virtual void applyEffectsVolume() = 0;
    virtual bool startMusic(const std::string& fullPath, bool loop) = 0;
    virtual void haltMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // False once a track that does not loop has ended.
    virtual bool musicSounding() const = 0;
    virtual void applyMusicVolume() = 0;

    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;

private:
    enum class MusicState { kStopped, kPlaying, kPaused };

    std::string resolve(const std::string& path) const;

    int nextPlayId_ = 1;
    MusicState musicState_ = MusicState::kStopped;
};

} // namespace eng
