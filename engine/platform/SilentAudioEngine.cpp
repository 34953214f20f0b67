/*
 * Tracks looping effects without playing them: startEffect() records the id in a set and its path
 * in a map, and the halt and free calls must remove it from both.
 */
#include "engine/platform/SilentAudioEngine.h"

namespace eng {

bool SilentAudioEngine::startEffect(int playId, const std::string& fullPath, bool loop, float, float) {
    if (loop) {
        loopingEffects_.insert(playId);
        effectPaths_[playId] = fullPath;
    }
    return true;
}

void SilentAudioEngine::haltEffect(int playId) {
    loopingEffects_.erase(playId);
    effectPaths_.erase(playId);
}

void SilentAudioEngine::haltAllEffects() {
    loopingEffects_.clear();
    effectPaths_.clear();
}

void SilentAudioEngine::freeEffect(const std::string& fullPath) {
    for (auto it = effectPaths_.begin(); it != effectPaths_.end();) {
        if (it->second == fullPath) {
            loopingEffects_.erase(it->first);
            // erase returns the next entry, so the walk continues correctly after a removal.
            it = effectPaths_.erase(it);
        } else {
            ++it;
        }
    }
}

// A track that doesn't loop clears the flag left by an earlier looping one.
bool SilentAudioEngine::startMusic(const std::string&, bool loop) {
    musicLoops_ = loop;
    return true;
}

} // namespace eng
