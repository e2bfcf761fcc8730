#pragma once
// The service registry: every part of the game reaches the framework's
// services and the game's own through these slots. It owns nothing; the
// one wiring of the run (GameServices) fills every slot and empties them
// all again when it ends (RegistryScope).
//
// A slot reads and is written like a plain pointer. Reaching a service
// through an empty slot is a wiring fault, never a quiet no-op: `->` and
// `Need()` log it once, naming the slot, and assert in debug builds.
// The slots of the open level (ShoppingGame, Store, ParticleManager) are
// empty by design before the first level starts and between two levels;
// code that may run then tests them as pointers and says so.
#include <cstdint>
#include <memory>

namespace sk {
class Engine;
class EventBus;
class FsmManager;
class ProcedureManager;
class SceneService;
class SettingsStore;
class EntityManager;
class FormManager;
class DataTableManager;
class SoundService;
class Localization;
class ContentResolver;
class BaseComponent;
class BuiltinDataComponent;
}  // namespace sk

namespace sk::game {

// Logs that the slot `name` was used while empty (once, while `reported` is
// false) and asserts in debug builds.
void ReportEmptySlot(const char* name, bool& reported);

template <class T>
class RegistrySlot {
public:
    constexpr explicit RegistrySlot(const char* name) : m_Name(name) {}
    RegistrySlot(const RegistrySlot&) = delete;
    RegistrySlot& operator=(const RegistrySlot&) = delete;

    RegistrySlot& operator=(T* service) {
        m_Service = service;
        if (service) m_Reported = false;  // a later emptiness is a new fault
        return *this;
    }
    // The plain pointer, null while empty: for tests and for the slots that
    // are empty by design.
    operator T*() const { return m_Service; }
    T* operator->() const { return Need(); }
    // The service a caller cannot do without. Empty: logged once, asserted
    // in debug builds, and null (the caller skips its work).
    T* Need() const {
        if (!m_Service) ReportEmptySlot(m_Name, m_Reported);
        return m_Service;
    }
    const char* Name() const { return m_Name; }

private:
    T* m_Service = nullptr;
    const char* m_Name;
    mutable bool m_Reported = false;
};

class UserComponent;
class ShoppingGame;
class IStoreContext;
class ParticleManager;
class IPlatformHelper;
class PlatformComponent;
class TaskManager;
class ADComponent;
class NativeComponent;

struct GameEntry {
    // Framework slots, filled when the entry object starts. Slots of
    // framework services this game never calls stay null (Config, DataNode,
    // Debugger, Download, FileSystem, Network, ObjectPool, WebRequest).
    static inline RegistrySlot<BaseComponent> Base{"Base"};
    static inline void* Config = nullptr;
    static inline void* DataNode = nullptr;
    static inline RegistrySlot<DataTableManager> DataTable{"DataTable"};
    static inline void* Debugger = nullptr;
    static inline void* Download = nullptr;
    static inline RegistrySlot<EntityManager> Entity{"Entity"};
    static inline RegistrySlot<EventBus> Event{"Event"};
    static inline void* FileSystem = nullptr;
    static inline RegistrySlot<FsmManager> Fsm{"Fsm"};
    static inline RegistrySlot<sk::Localization> Localization{"Localization"};
    static inline void* Network = nullptr;
    static inline void* ObjectPool = nullptr;
    static inline RegistrySlot<ProcedureManager> Procedure{"Procedure"};
    static inline RegistrySlot<ContentResolver> Resource{"Resource"};
    static inline RegistrySlot<SceneService> Scene{"Scene"};
    static inline RegistrySlot<SettingsStore> Setting{"Setting"};
    static inline RegistrySlot<SoundService> Sound{"Sound"};
    static inline RegistrySlot<FormManager> UI{"UI"};
    static inline void* WebRequest = nullptr;

    // The game's slots.
    static inline RegistrySlot<BuiltinDataComponent> BuiltinData{"BuiltinData"};
    static inline RegistrySlot<UserComponent> User{"User"};
    static inline RegistrySlot<game::ShoppingGame> ShoppingGame{"ShoppingGame"};
    // The open store as furniture and characters see it (the same object).
    static inline RegistrySlot<game::IStoreContext> Store{"Store"};
    static inline RegistrySlot<game::ParticleManager> ParticleManager{"ParticleManager"};
    static inline int32_t FromLevel = 0;
    static inline RegistrySlot<IPlatformHelper> PlatformHelper{"PlatformHelper"};
    static inline RegistrySlot<game::PlatformComponent> PlatformComponent{"PlatformComponent"};
    static inline RegistrySlot<game::TaskManager> TaskManager{"TaskManager"};
    static inline RegistrySlot<ADComponent> AD{"AD"};
    static inline RegistrySlot<NativeComponent> Native{"Native"};

    // Empties every slot (between runs in one process, as tests do).
    static void Reset();
};

// The registry's lifetime for one wiring: made, it empties every slot, so a
// run never sees the services of the one before it; gone, it empties them
// again and gives back what an enclosing run had in them (a test that keeps
// a second world alive beside its first), which for the game is nothing.
class RegistryScope {
public:
    RegistryScope();
    ~RegistryScope();
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_Outer;
};

}  // namespace sk::game
