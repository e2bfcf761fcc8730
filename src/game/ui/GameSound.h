#pragma once
// The game's requests to the sound service, honouring the player's sound
// switch: with sound off, music and UI sounds are not played at all.
namespace sk::game {

struct GameSound {
    // The saved switch; on when there is no user record yet.
    static bool SoundOn();
    // Stops the playing music and loops `musicId`, unless sound is off.
    static void PlayMusic(int musicId);
    static void StopMusic();
    static void PlayUISound(int uiSoundId);
};

}  // namespace sk::game
