/*
 * Plays the game's sound cues into a recording backend and checks which effects rang, then checks
 * the synthesized effects themselves. The fixture puts a real SoundService into the global Sound
 * slot, with a backend that notes file names instead of making noise. A test writes the purse
 * setting or fires an event, calls Update on the cues and compares the recorded list. The last
 * test needs no fixture, as it measures raw samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/SoundCues.h"
#include "engine/content/ContentResolver.h"
#include "engine/framework/EventBus.h"
#include "engine/framework/SettingsStore.h"
#include "engine/framework/Sound.h"
#include "game/model/Constant.h"
#include "game/model/FunctionUnlockedEvent.h"
#include "game/services/GameEntry.h"
#include "support/TestWorld.h"
#include "game/ui/SoundEffects.h"

using namespace sk;
using namespace sk::game;

namespace {

class RecordingBackend : public SoundBackend {
public:
    explicit RecordingBackend(std::vector<std::string>* played) : m_Played(played) {}
    bool PlayMusic(const std::string&, bool, float) override { return true; }
    void StopMusic() override {}
    bool PlaySound(const std::string& path, float) override {
        // Keeps the bare file name without folder or extension, so a path ending in coin.wav is
        // noted as coin.
        m_Played->push_back(std::filesystem::path(path).stem().string());
        return true;
    }
    const char* Name() const override { return "recording"; }

private:
    std::vector<std::string>* m_Played;
};

// The game's wiring with a recording sound service in the Sound slot.
class SoundCuesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SoundEffects::EnsureWavs(std::string(SHOPKEEPER_CONTENT_DIR) + "/Sounds"));
        sound = std::make_unique<SoundService>(w.resolver, std::make_unique<RecordingBackend>(&played));
        ASSERT_TRUE(sound->LoadTables());
        // The slot holds a raw pointer while the fixture keeps ownership, so TearDown has to
        // repoint it before this service is destroyed.
        GameEntry::Sound = sound.get();
    }
    void TearDown() override { GameEntry::Sound = w.services.sound.get(); }
    void Money(int64_t m) { settings->SetString(Constant::Setting::UserMoney, std::to_string(m)); }

    // The order of these members matters: the world is built first because the two references
    // below bind into it, and the recorded list outlives the service whose backend writes to it.
    test::TestWorld w;
    std::vector<std::string> played;
    std::unique_ptr<SoundService> sound;
    std::unique_ptr<SettingsStore>& settings = w.settings;
    EventBus& events = w.events;
};

}  // namespace

TEST_F(SoundCuesFixture, MoneyInAndOutAndUnlocksEachHaveTheirSound) {
    Money(100);
    SoundCues cues;
    cues.Update(0.1f);  // the first look only takes note
    EXPECT_TRUE(played.empty());
    Money(120);
    cues.Update(0.1f);
    Money(20);
    cues.Update(0.1f);
    cues.Update(0.1f);  // nothing changed: silence
    events.FireNow(nullptr, std::make_shared<FunctionUnlockedEvent>());
    cues.Update(0.1f);
    EXPECT_EQ(played, (std::vector<std::string>{"coin", "purchase", "unlock"}));
}

TEST_F(SoundCuesFixture, AStreamOfCoinsDoesNotRingEveryFrame) {
    Money(0);
    SoundCues cues;
    cues.Update(1 / 60.0f);
    for (int i = 1; i <= 60; ++i) {
        Money(i * 5);
        cues.Update(1 / 60.0f);
    }
    // Sixty rises in one second may ring 8 to 13 times, roughly one coin per 0.08 to 0.125
    // seconds.
    EXPECT_GE(played.size(), 8u);
    EXPECT_LE(played.size(), 13u);
}

TEST(SoundEffects, EveryEffectIsShortAudibleAndEndsInSilence) {
    for (const std::string& name : SoundEffects::Names()) {
        std::vector<int16_t> pcm = SoundEffects::Synthesize(name);
        ASSERT_FALSE(pcm.empty()) << name;
        float seconds = static_cast<float>(pcm.size()) / SoundEffects::SampleRate;
        EXPECT_LT(seconds, 0.7f) << name;
        int peak = 0;
        // Takes the absolute value, so a swing below zero counts towards the peak as well.
        for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 6000) << name << " is too quiet to hear";
        EXPECT_LT(std::abs(pcm.front()), 800) << name << " starts with a click";
        EXPECT_EQ(pcm.back(), 0) << name << " ends with a click";
    }
    EXPECT_TRUE(SoundEffects::Synthesize("no such sound").empty());
}
