/*
 * Computes a bass-and-melody loop sample by sample and stores it as a WAV file. EnsureWav is the
 * cheap entry: it calls WriteWav only when the file is missing, and WriteWav synthesizes the whole
 * loop in memory before it touches the disk. No state is kept between calls.
 */
#include "game/ui/BackgroundMusic.h"
#include "game/ui/WavFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace sk::game {

namespace {
constexpr double kPi = 3.14159265358979;
// Equal temperament: 12 semitones double the pitch, so 3 gives about 523.25 Hz and -12 gives 220
// Hz.
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
}  // namespace

std::vector<int16_t> BackgroundMusic::Synthesize() {
    // A cheerful shop tune in C major pentatonic: 16 beats at 120 bpm, melody
    // over a bass line. -100 is a rest.
    constexpr double beat = 0.5;
    const int melody[] = {3, 7, 10, 7, 12, 10, 7, 5, 3, 5, 7, 10, 7, 5, 3, -100};
    const int bass[] = {-21, -21, -14, -14, -16, -16, -14, -14, -21, -21, -14, -14, -16, -16, -19, -19};
    const int beats = 16;
    // 16 beats of 0.5 s at 22050 Hz make 176400 samples, so the beat index below runs from 0 to 15
    // and stays inside both tables.
    const size_t total = static_cast<size_t>(beats * beat * SampleRate);
    std::vector<int16_t> out(total);
    for (size_t i = 0; i < total; ++i) {
        double t = static_cast<double>(i) / SampleRate;
        int b = static_cast<int>(t / beat);
        double inBeat = t - b * beat;
        double v = 0;
        // Each note: quick attack, gentle decay, silent at the beat's end.
        double env = std::min(1.0, inBeat / 0.01) * std::exp(-inBeat * 5) * std::max(0.0, 1 - inBeat / beat);
        if (melody[b] > -100) {
            double f = NoteHz(melody[b]);
            v += 0.28 * env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t));
        }
        double bf = NoteHz(bass[b]);
        double benv = std::min(1.0, inBeat / 0.02) * std::max(0.0, 1 - inBeat / beat);
        v += 0.22 * benv * std::sin(2 * kPi * bf * t);
        // The voices peak below 0.28 * 1.3 + 0.22 = 0.584, so the clamp only matters if the gains
        // are raised; the factor 30000 keeps a full-scale value inside int16_t.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 30000));
    }
    return out;
}

bool BackgroundMusic::WriteWav(const std::string& path) {
    std::vector<int16_t> pcm = Synthesize();
    std::error_code ec;
    // A folder error is not reported here; the result depends on the file write alone.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return WriteMonoWav(path, pcm, SampleRate);
}

bool BackgroundMusic::EnsureWav(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return true;
    return WriteWav(path);
}

}  // namespace sk::game
