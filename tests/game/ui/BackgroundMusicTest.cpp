/*
 * Checks the generated background music at two stages: the raw samples for length, loudness and
 * quiet ends, then the WAV file for its header, its size and being left alone once it exists.
 */
#include "support/Scratch.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/ui/BackgroundMusic.h"

using sk::game::BackgroundMusic;

TEST(BackgroundMusic, IsAnAudibleLoopThatStartsAndEndsInSilence) {
    auto pcm = BackgroundMusic::Synthesize();
    ASSERT_EQ(pcm.size(), static_cast<size_t>(8 * BackgroundMusic::SampleRate));
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 8000);
    // The seam of the loop: both ends are (nearly) silent, so no click.
    EXPECT_LT(std::abs(pcm.front()), 200);
    EXPECT_LT(std::abs(pcm.back()), 200);
}

TEST(BackgroundMusic, WritesAPlayableWavOnlyWhenMissing) {
    namespace fs = std::filesystem;
    fs::path p = fs::path(sk::test::ScratchDir()) / ("music_test_" + (std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) / "bgm_1.wav";
    // With a file left from an earlier run, the first EnsureWav could succeed without writing
    // anything.
    fs::remove(p);
    ASSERT_TRUE(BackgroundMusic::EnsureWav(p.string()));
    std::ifstream f(p, std::ios::binary);
    char head[44];
    ASSERT_TRUE(f.read(head, 44));
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 8), "WAVEfmt ");
    // The header takes 44 bytes and each 16-bit sample two more, so nothing may follow the
    // samples.
    EXPECT_EQ(fs::file_size(p), 44 + 2 * BackgroundMusic::Synthesize().size());
    auto stamp = fs::last_write_time(p);
    ASSERT_TRUE(BackgroundMusic::EnsureWav(p.string()));
    EXPECT_EQ(fs::last_write_time(p), stamp);
}
