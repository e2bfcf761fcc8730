/*
 * Passes play requests on only when the player's switch is on and the sound service is there, and
 * drops them silently otherwise; stopping ignores the switch, so music can still be ended after
 * sound was turned off.
 */
#include "game/ui/GameSound.h"

#include "game/services/GameEntry.h"
#include "engine/framework/Sound.h"
#include "game/world/UserComponent.h"

namespace sk::game {

bool GameSound::SoundOn() { return !GameEntry::User.Need() || GameEntry::User->GetSoundSwitch(); }

void GameSound::PlayMusic(int musicId) {
    if (!SoundOn() || !GameEntry::Sound.Need()) return;
    GameEntry::Sound->PlayMusic(musicId);
}

void GameSound::StopMusic() {
    if (GameEntry::Sound.Need()) GameEntry::Sound->StopMusic();
}

void GameSound::PlayUISound(int uiSoundId) {
    if (!SoundOn() || !GameEntry::Sound.Need()) return;
    GameEntry::Sound->PlayUISound(uiSoundId);
}

}  // namespace sk::game
