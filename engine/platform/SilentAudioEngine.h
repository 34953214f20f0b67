#pragma once

#include "engine/platform/AudioEngine.h"

#include <map>
#include <set>
#include <string>

namespace eng {

// The audio engine without a device: no sound, the same ids and states. A looped effect or track counts
// as playing until stopped; a single effect or a track that does not loop ends at once.
class SilentAudioEngine : public AudioEngine {
public:
    const char* name() const override { return "silent"; }

protected:
    bool startEffect(int playId, const std::string& fullPath, bool loop, float pan, float gain) override;
    void haltEffect(int playId) override;
    void haltAllEffects() override;
    bool effectSounding(int playId) const override { return loopingEffects_.count(playId) > 0; }
    bool loadEffect(const std::string&) override { return true; } // nothing to decode
    void freeEffect(const std::string& fullPath) override;
    void applyEffectsVolume() override {}
    bool startMusic(const std::string& fullPath, bool loop) override;
    void haltMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool musicSounding() const override { return musicLoops_; }
    void applyMusicVolume() override {}

private:
    std::set<int> loopingEffects_;
    std::map<int, std::string> effectPaths_; // of the looping plays, for unloadEffect
    bool musicLoops_ = false;
};

} // namespace eng
