#pragma once

#include "engine/platform/AudioEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

// The audio engine on SDL2_mixer: 32 effect channels and one music stream. Decoded effects stay cached
// by path until unloaded.
class MixerAudioEngine : public AudioEngine {
public:
    // Opens the audio device; nothing (with `error` filled) when none opens.
    static std::unique_ptr<MixerAudioEngine> open(std::string& error);
    ~MixerAudioEngine() override;

    const char* name() const override { return "SDL2_mixer"; }

protected:
    bool startEffect(int playId, const std::string& fullPath, bool loop, float pan, float gain) override;
    void haltEffect(int playId) override;
    void haltAllEffects() override;
    bool effectSounding(int playId) const override;
    bool loadEffect(const std::string& fullPath) override;
    void freeEffect(const std::string& fullPath) override;
    void applyEffectsVolume() override;
    bool startMusic(const std::string& fullPath, bool loop) override;
    void haltMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool musicSounding() const override;
    void applyMusicVolume() override;

private:
    MixerAudioEngine();
    Mix_Chunk* chunkFor(const std::string& fullPath);
    // The channel playing `playId`, or -1 when it has ended.
    int channelOf(int playId) const;

    struct Channel {
        int playId = kInvalidPlayId;
        float gain = 1.f;
    };
    std::vector<Channel> channels_;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
};

} // namespace eng
