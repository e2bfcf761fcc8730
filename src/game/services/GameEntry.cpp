/*
 * Reports use of empty slots, clears the registry and lets one run's services be set aside for
 * another's. RegistryScope copies the slots into Saved, resets the registry and puts the copies
 * back on destruction. Nested scopes must therefore end in the reverse order of their creation.
 */
#include "game/services/GameEntry.h"

#include <cassert>

#include "engine/core/Log.h"

namespace sk::game {

void ReportEmptySlot(const char* name, bool& reported) {
    if (!reported) {
        reported = true;
        Log::Error("GameEntry::{} is used while empty: the wiring of this run did not fill it", name);
    }
    // A negated string literal is false, so this fails on every call in debug builds and shows its
    // text, even when the log line is held back.
    assert(!"a registry slot is used while empty");
}

void GameEntry::Reset() {
    Base = nullptr; Config = nullptr; DataNode = nullptr; DataTable = nullptr; Debugger = nullptr;
    Download = nullptr; Entity = nullptr; Event = nullptr; FileSystem = nullptr; Fsm = nullptr;
    Localization = nullptr; Network = nullptr; ObjectPool = nullptr; Procedure = nullptr;
    Resource = nullptr; Scene = nullptr; Setting = nullptr; Sound = nullptr; UI = nullptr;
    WebRequest = nullptr;
    BuiltinData = nullptr; User = nullptr; ShoppingGame = nullptr; Store = nullptr; ParticleManager = nullptr;
    FromLevel = 0; PlatformHelper = nullptr; PlatformComponent = nullptr; TaskManager = nullptr;
    AD = nullptr; Native = nullptr;
}

// Every slot that holds a service, for the scope's copy.
#define SK_SERVICE_SLOTS(X)                                                                                   \
    X(Base) X(DataTable) X(Entity) X(Event) X(Fsm) X(Localization) X(Procedure) X(Resource) X(Scene) X(Setting) \
    X(Sound) X(UI) X(BuiltinData) X(User) X(ShoppingGame) X(Store) X(ParticleManager) X(PlatformHelper)        \
    X(PlatformComponent) X(TaskManager) X(AD) X(Native)

// A new service slot must join SK_SERVICE_SLOTS as well as Reset, or it comes back empty after an
// inner scope ends.
struct RegistryScope::Saved {
// Slots cannot be copied, so decltype takes the plain pointer type from Need() without calling it.
#define SK_FIELD(name) decltype(GameEntry::name.Need()) name = GameEntry::name;
    SK_SERVICE_SLOTS(SK_FIELD)
#undef SK_FIELD
    int32_t FromLevel = GameEntry::FromLevel;
};

// Saved is built in the initialiser list, so the slots are copied before the body empties them.
RegistryScope::RegistryScope() : m_Outer(std::make_unique<Saved>()) { GameEntry::Reset(); }

RegistryScope::~RegistryScope() {
    GameEntry::Reset();
#define SK_RESTORE(name) GameEntry::name = m_Outer->name;
    SK_SERVICE_SLOTS(SK_RESTORE)
#undef SK_RESTORE
    GameEntry::FromLevel = m_Outer->FromLevel;
}

}  // namespace sk::game
