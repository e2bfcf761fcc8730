/*
 * Turns changes between successive frames into sounds. Update compares the stored money, the
 * landed-coin count and the carried amount with what it kept from the last call, plays a cue for a
 * difference, then keeps the new values. An unlock arrives as an event that only raises a flag,
 * which the next Update turns into a sound. A kept value of -1 means there is nothing to compare
 * with yet.
 */
#include "app/SoundCues.h"

#include <string>

#include "engine/framework/EventBus.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/Constant.h"
#include "game/model/FunctionUnlockedEvent.h"
#include "game/services/GameEntry.h"
#include "game/store/CharacterComponent.h"
#include "game/store/ParticleManager.h"
#include "game/ui/GameSound.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

SoundCues::SoundCues() {
    if (GameEntry::Event.Need())
        m_UnlockToken = GameEntry::Event->Subscribe(FunctionUnlockedEvent::EventId(),
                                                    [this](const void*, const EventArgs&) { m_Unlocked = true; });
}

SoundCues::~SoundCues() {
    // The callback captures this object, so it must be removed before the object goes; a token of
    // 0 means no subscription was made.
    if (GameEntry::Event.Need() && m_UnlockToken) GameEntry::Event->Unsubscribe(FunctionUnlockedEvent::EventId(), m_UnlockToken);
}

void SoundCues::Play(Cue cue) { GameSound::PlayUISound(cue); }

void SoundCues::Update(float dt) {
    m_SincePick += dt;
    m_SinceCoin += dt;
    if (m_Unlocked) {
        m_Unlocked = false;
        Play(Unlock);
    }
    if (GameEntry::Setting.Need()) {
        int64_t money = std::strtoll(GameEntry::Setting->GetString(Constant::Setting::UserMoney, "0").c_str(), nullptr, 10);
        // Coins flying to the purse ring as each lands; money that comes
        // without coins rings when it comes. A stream of coins rings at most
        // a dozen times a second.
        const ParticleManager* coins = GameEntry::ParticleManager;
        const uint64_t landed = coins ? coins->CoinsLanded() : 0;
        // Counts are comparable only within one particle manager, so a new manager's count is
        // recorded without a sound.
        const bool coinsLanded = coins == m_Coins && landed > m_CoinsLanded;
        const bool flying = coins && coins->CoinsInFlight() > 0;
        m_Coins = coins;
        m_CoinsLanded = landed;
        const bool gained = m_Money >= 0 && money > m_Money;
        if ((coinsLanded || (gained && !flying)) && m_SinceCoin > 0.08f) {
            Play(Coin);
            m_SinceCoin = 0;
        }
        if (m_Money >= 0 && money < m_Money) {
            Play(Purchase);
        }
        m_Money = money;
    }
    const ShoppingGame* store = GameEntry::ShoppingGame;
    const DefaultCharacter* player = store ? store->Player() : nullptr;
    int carried = player ? player->Capacity : -1;
    // Both readings must be real, so a player appearing or vanishing is silent. Going from 3 to 5
    // plays PickUp, from 5 to 4 PutDown.
    if (m_Carried >= 0 && carried >= 0 && carried != m_Carried && m_SincePick > 0.06f) {
        Play(carried > m_Carried ? PickUp : PutDown);
        m_SincePick = 0;
    }
    m_Carried = carried;
}

}  // namespace sk::game
