#pragma once
// The game's sound effects, made by code like its music: short 16-bit mono
// WAVs written under the content's Sounds folder the first time the game
// needs them. Each is a few tones with a quick attack and a soft decay.
#include <cstdint>
#include <string>
#include <vector>

namespace sk::game {

struct SoundEffects {
    static constexpr int SampleRate = 22050;
    // The effects by their asset names in the sound table.
    static const std::vector<std::string>& Names();
    // One effect's samples; empty for a name it does not know.
    static std::vector<int16_t> Synthesize(const std::string& name);
    // Writes every effect that is missing under `dir`; false when one cannot be written.
    static bool EnsureWavs(const std::string& dir);
};

}  // namespace sk::game
