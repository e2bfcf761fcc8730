#include "game/ui/SoundEffects.h"
#include "game/ui/WavFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace sk::game {

namespace {

constexpr float kTau = 6.2831853f;

// A tone from `f0` gliding to `f1` Hz, starting at `at` seconds, lasting
// `length`, with a soft attack and an exponential decay; a touch of the
// octave above makes it bright.
void Tone(std::vector<float>& out, float at, float length, float f0, float f1, float gain, float octave = 0.3f) {
    const int sr = SoundEffects::SampleRate;
    size_t start = static_cast<size_t>(at * sr), n = static_cast<size_t>(length * sr);
    if (out.size() < start + n) out.resize(start + n, 0.0f);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / sr, u = static_cast<float>(i) / n;
        float f = f0 + (f1 - f0) * u;
        phase += kTau * f / sr;
        float env = std::min(1.0f, t / 0.004f) * std::exp(-5.0f * u);
        out[start + i] += gain * env * (std::sin(phase) + octave * std::sin(2 * phase));
    }
}

// A short burst of noise, for the rustle of paper money.
void Rustle(std::vector<float>& out, float at, float length, float gain) {
    const int sr = SoundEffects::SampleRate;
    size_t start = static_cast<size_t>(at * sr), n = static_cast<size_t>(length * sr);
    if (out.size() < start + n) out.resize(start + n, 0.0f);
    uint32_t seed = 12345;
    float last = 0;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        last = last * 0.6f + white * 0.4f;  // a little softer than white
        float u = static_cast<float>(i) / n;
        float attack = std::min(1.0f, static_cast<float>(i) / (0.004f * sr));
        out[start + i] += gain * last * attack * std::exp(-6.0f * u);
    }
}

std::vector<int16_t> ToPcm(const std::vector<float>& in) {
    std::vector<int16_t> out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(in[i], -1.0f, 1.0f) * 32000.0f);
    // The last samples fade to silence, so an effect never ends in a click.
    size_t fade = std::min<size_t>(out.size(), 64);
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] = static_cast<int16_t>(out[out.size() - 1 - i] * i / fade);
    return out;
}


}  // namespace

const std::vector<std::string>& SoundEffects::Names() {
    static const std::vector<std::string> names{"click", "pickup", "putdown", "coin", "purchase", "unlock"};
    return names;
}

std::vector<int16_t> SoundEffects::Synthesize(const std::string& name) {
    std::vector<float> s;
    if (name == "click") {
        Tone(s, 0, 0.06f, 1400, 1100, 0.35f, 0.1f);
    } else if (name == "pickup") {
        // A quick rising pop.
        Tone(s, 0, 0.12f, 420, 880, 0.4f);
    } else if (name == "putdown") {
        // A soft falling thud.
        Tone(s, 0, 0.14f, 520, 260, 0.45f, 0.15f);
    } else if (name == "coin") {
        // Two bright pings, like a coin landing in the purse.
        Tone(s, 0, 0.1f, 1568, 1568, 0.3f);
        Tone(s, 0.07f, 0.22f, 2093, 2093, 0.3f);
    } else if (name == "purchase") {
        Rustle(s, 0, 0.12f, 0.25f);
        Tone(s, 0.05f, 0.18f, 784, 784, 0.3f);
        Tone(s, 0.13f, 0.3f, 1175, 1175, 0.3f);
    } else if (name == "unlock") {
        // A rising major arpeggio.
        const float notes[4] = {523, 659, 784, 1047};
        for (int i = 0; i < 4; ++i) Tone(s, 0.08f * i, 0.35f, notes[i], notes[i], 0.25f);
    }
    if (s.empty()) return {};
    return ToPcm(s);
}

bool SoundEffects::EnsureWavs(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    for (const std::string& name : Names()) {
        std::string path = (std::filesystem::path(dir) / (name + ".wav")).string();
        if (std::filesystem::exists(path, ec)) continue;
        ok = WriteMonoWav(path, Synthesize(name), SoundEffects::SampleRate) && ok;
    }
    return ok;
}

}  // namespace sk::game
