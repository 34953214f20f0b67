#pragma once

namespace game {

// The game's sound player: the effect table and the two background tracks, on the engine's audio
// engine. Effects play only while sound is on and music only while music is on (Settings). Main thread.
class Sounds {
public:
    // Index into the effect table.
    enum EffectType {
        kClick = 0,
        kTap = 1,
        kWin = 2,
        kWizardDone = 3,
        kDogShout = 4,
        kShitClean = 5,
        kCleaning = 6,
        kCat = 7,
        kCamera = 8,
        kBrick = 9,
        kBus = 10,
        kEffectCount
    };

    // The effect's file; empty for a value outside the table.
    static const char* getEffectFile(EffectType type);
    static const char* getMusicFile(bool inGame);

    // Loads every effect of the table ahead of its first play.
    static void preloadEffects();
    // Plays the effect when sound is on and remembers the play under its type, for stopEffect.
    static void playEffect(EffectType type, bool loop = false);
    // Stops the remembered play of that type and forgets it.
    static void stopEffect(EffectType type);
    // The remembered play of that type (the audio engine's play id), or AudioEngine::kInvalidPlayId.
    static int getPlayId(EffectType type);

    // The puzzle track (inGame) or the track of every other screen, looping, when music is on. Asking for
    // the track that is already playing changes nothing: it does not start over.
    static void playBackgroundMusic(bool inGame);
    static void stopBackgroundMusic();
    static void pauseMusic();
    static void resumeMusic();
};

} // namespace game
