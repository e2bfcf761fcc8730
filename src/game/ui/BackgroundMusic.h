#pragma once
// The game's background music, made by code: a short, loopable tune written
// as a 16-bit mono WAV the first time the game needs it.
#include <cstdint>
#include <string>
#include <vector>

namespace sk::game {

struct BackgroundMusic {
    static constexpr int SampleRate = 22050;
    // One loop of the tune; it starts and ends in silence, so it loops without a click.
    static std::vector<int16_t> Synthesize();
    // Writes the tune to `path` (folders are made); false when it cannot be written.
    static bool WriteWav(const std::string& path);
    // Writes it only when `path` does not exist yet.
    static bool EnsureWav(const std::string& path);
};

}  // namespace sk::game
