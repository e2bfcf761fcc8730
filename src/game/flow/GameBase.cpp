/*
 * Holds two entity event subscriptions while a game mode runs. Initialize keeps the ids that
 * Subscribe returns and Shutdown hands the same ids back, so the two belong together as a pair. A
 * failed show becomes a warning in the log, while a success is received and ignored.
 */
#include "game/flow/GameBase.h"

#include "game/services/GameEntry.h"
#include "engine/framework/EntityManager.h"
#include "engine/core/Log.h"

namespace sk::game {

void GameBase::Initialize() {
    if (!GameEntry::Event.Need()) return;
    m_ShowSuccess = GameEntry::Event->Subscribe(ShowEntitySuccessEventArgs::EventId(), [](const void*, const EventArgs&) {});
    m_ShowFailure = GameEntry::Event->Subscribe(ShowEntityFailureEventArgs::EventId(), [](const void*, const EventArgs& e) {
        Log::Warning("Show entity failure with error message '{}'.",
                     static_cast<const ShowEntityFailureEventArgs&>(e).ErrorMessage);
    });
}

void GameBase::Shutdown() {
    if (!GameEntry::Event.Need()) return;
    GameEntry::Event->Unsubscribe(ShowEntitySuccessEventArgs::EventId(), m_ShowSuccess);
    GameEntry::Event->Unsubscribe(ShowEntityFailureEventArgs::EventId(), m_ShowFailure);
}

}  // namespace sk::game
