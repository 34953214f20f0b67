/*
 * Plays effects and music through SDL_mixer. open() brings up the device before it constructs the
 * object, and the destructor takes everything down again. An effect's path leads to a cached
 * chunk, which startEffect() plays on a free channel, noting the play id and gain in that
 * channel's slot; later calls find the channel by that id. Music uses a separate stream with one
 * loaded track at a time.
 */
#include "engine/platform/MixerAudioEngine.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

namespace eng {
namespace {

constexpr int kChannels = 32;

// Scales 0..1 to the mixer's 0..128: a gain of 0.5 at an effects volume of 0.5 is 0.25, which
// gives 32.
int mixVolume(float volume) {
    return int(std::lround(volume * MIX_MAX_VOLUME));
}

} // namespace

// Each failure undoes the steps that succeeded before it, so a null result leaves no audio
// subsystem reference behind.
std::unique_ptr<MixerAudioEngine> MixerAudioEngine::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<MixerAudioEngine>(new MixerAudioEngine());
}

// Sized by the number of channels the mixer reports, so slot and channel numbers match. The device
// must already be open.
MixerAudioEngine::MixerAudioEngine() : channels_(size_t(Mix_AllocateChannels(kChannels))) {}

// Playback stops before the sounds are freed, and they are freed while the mixer is still open.
MixerAudioEngine::~MixerAudioEngine() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_)
        Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit(); // SDL was up only for sound: let it free the rest of its state too
}

// The cache owns the chunk; callers only borrow it, until freeEffect() or the destructor. A failed
// load isn't cached, so the next call tries the file again.
Mix_Chunk* MixerAudioEngine::chunkFor(const std::string& fullPath) {
    auto it = chunks_.find(fullPath);
    if (it != chunks_.end())
        return it->second;
    // The stream is closed here rather than by the mixer, whose error paths can leave it open.
    SDL_RWops* stream = SDL_RWFromFile(fullPath.c_str(), "rb");
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
    if (stream)
        SDL_RWclose(stream);
    if (!chunk) {
        logWarning("audio: cannot load %s: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(fullPath, chunk);
    return chunk;
}

bool MixerAudioEngine::startEffect(int playId, const std::string& fullPath, bool loop, float pan,
                                   float gain) {
    Mix_Chunk* chunk = chunkFor(fullPath);
    if (!chunk)
        return false;
    // Channel -1 asks for any free one, and the loop count is of extra plays: 0 plays once, -1
    // repeats without end.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= int(channels_.size())) {
        logDebug("audio: no free channel for %s", fullPath.c_str());
        return false;
    }
    // Replaces the id of the effect that used this channel before, so channelOf() no longer finds
    // the old one.
    channels_[channel] = {playId, gain};
    Mix_Volume(channel, mixVolume(gain * effectsVolume_));
    // Full volume on the side it leans to, less on the other.
    auto left = Uint8(std::lround(255.f * std::min(1.f, 1.f - pan)));
    // `pan` must lie within -1..1 to fit a Uint8. At 0.5 the left side gets 128 (127.5 rounded)
    // and the right 255; at 0 both get 255.
    auto right = Uint8(std::lround(255.f * std::min(1.f, 1.f + pan)));
    Mix_SetPanning(channel, left, right);
    return true;
}

int MixerAudioEngine::channelOf(int playId) const {
    for (int channel = 0; channel < int(channels_.size()); ++channel) {
        // A slot keeps its id after the effect ends, so the mixer is asked whether the channel is
        // still active.
        if (channels_[channel].playId == playId)
            return Mix_Playing(channel) ? channel : -1;
    }
    return -1;
}

void MixerAudioEngine::haltEffect(int playId) {
    int channel = channelOf(playId);
    if (channel >= 0)
        Mix_HaltChannel(channel);
}

void MixerAudioEngine::haltAllEffects() {
    Mix_HaltChannel(-1);
}

bool MixerAudioEngine::effectSounding(int playId) const {
    return channelOf(playId) >= 0;
}

bool MixerAudioEngine::loadEffect(const std::string& fullPath) {
    return chunkFor(fullPath) != nullptr;
}

void MixerAudioEngine::freeEffect(const std::string& fullPath) {
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end())
        return;
    // The mixer reads the chunk's memory while it plays, so each channel using it is halted before
    // the chunk is freed.
    for (int channel = 0; channel < int(channels_.size()); ++channel) {
        if (Mix_GetChunk(channel) == it->second)
            Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

// Idle channels are set too, which does no harm because startEffect() sets the volume again for
// each new play.
void MixerAudioEngine::applyEffectsVolume() {
    for (int channel = 0; channel < int(channels_.size()); ++channel)
        Mix_Volume(channel, mixVolume(channels_[channel].gain * effectsVolume_));
}

// The previous track is freed first, even if the new one then fails to load. After a failure
// music_ is null.
bool MixerAudioEngine::startMusic(const std::string& fullPath, bool loop) {
    haltMusic();
    music_ = Mix_LoadMUS(fullPath.c_str());
    if (!music_) {
        logWarning("audio: cannot load %s: %s", fullPath.c_str(), Mix_GetError());
        return false;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    // Unlike an effect's, this count is of total plays: 1 plays the track once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        logWarning("audio: cannot play %s: %s", fullPath.c_str(), Mix_GetError());
        haltMusic();
        return false;
    }
    return true;
}

void MixerAudioEngine::haltMusic() {
    Mix_HaltMusic();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

void MixerAudioEngine::pauseMusic() {
    Mix_PauseMusic();
}

void MixerAudioEngine::resumeMusic() {
    Mix_ResumeMusic();
}

// A paused track still counts as sounding, because the mixer reports paused music as playing.
bool MixerAudioEngine::musicSounding() const {
    return music_ && Mix_PlayingMusic();
}

void MixerAudioEngine::applyMusicVolume() {
    Mix_VolumeMusic(mixVolume(musicVolume_));
}

} // namespace eng
