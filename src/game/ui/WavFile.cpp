/*
 * Writes a 44-byte header and then the raw samples, returning false if the file cannot be opened
 * or the stream has failed.
 */
#include "game/ui/WavFile.h"

#include <fstream>

namespace sk::game {

bool WriteMonoWav(const std::string& path, const std::vector<int16_t>& pcm, uint32_t sampleRate) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4);
    // Counts what follows this field: 36 header bytes plus the data, so 3 samples give 42.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(sampleRate);
    u32(sampleRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    return static_cast<bool>(f);
}

}  // namespace sk::game
