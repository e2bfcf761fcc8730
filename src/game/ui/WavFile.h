#pragma once
// Writes synthesized sound as a 16-bit mono PCM WAV file, the one format
// the game's own music and sound effects are stored in.
#include <cstdint>
#include <string>
#include <vector>

namespace sk::game {

bool WriteMonoWav(const std::string& path, const std::vector<int16_t>& pcm, uint32_t sampleRate);

}  // namespace sk::game
