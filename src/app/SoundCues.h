#pragma once
// Plays the game's sound effects for what the player sees happen: goods
// picked up and put down, money coming in and going out, a function
// unlocked, a button pressed. It watches the store from outside, once a
// frame, so the game's rules stay free of sound calls.
#include <cstdint>

namespace sk::game {

class ParticleManager;

class SoundCues {
public:
    // Ids in the sound table (content/DataTables/Sound.json).
    enum Cue { Click = 1, PickUp = 2, PutDown = 3, Coin = 4, Purchase = 5, Unlock = 6 };

    SoundCues();
    ~SoundCues();
    SoundCues(const SoundCues&) = delete;
    SoundCues& operator=(const SoundCues&) = delete;

    // After the game's frame: compares the store with the last frame.
    void Update(float dt);
    static void Play(Cue cue);

private:
    int64_t m_Money = -1;
    const ParticleManager* m_Coins = nullptr;  // whose landed coins were counted
    uint64_t m_CoinsLanded = 0;
    int m_Carried = -1;
    float m_SincePick = 1, m_SinceCoin = 1;
    int m_UnlockToken = 0;
    bool m_Unlocked = false;
};

}  // namespace sk::game
