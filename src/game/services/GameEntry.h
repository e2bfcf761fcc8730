#pragma once
// The service registry: every part of the game reaches the framework's
// services and the game's own through these slots. It owns nothing.
#include <cstdint>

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
    static inline BaseComponent* Base = nullptr;
    static inline void* Config = nullptr;
    static inline void* DataNode = nullptr;
    static inline DataTableManager* DataTable = nullptr;
    static inline void* Debugger = nullptr;
    static inline void* Download = nullptr;
    static inline EntityManager* Entity = nullptr;
    static inline EventBus* Event = nullptr;
    static inline void* FileSystem = nullptr;
    static inline FsmManager* Fsm = nullptr;
    static inline sk::Localization* Localization = nullptr;
    static inline void* Network = nullptr;
    static inline void* ObjectPool = nullptr;
    static inline ProcedureManager* Procedure = nullptr;
    static inline ContentResolver* Resource = nullptr;
    static inline SceneService* Scene = nullptr;
    static inline SettingsStore* Setting = nullptr;
    static inline SoundService* Sound = nullptr;
    static inline FormManager* UI = nullptr;
    static inline void* WebRequest = nullptr;

    // The game's slots.
    static inline BuiltinDataComponent* BuiltinData = nullptr;
    static inline UserComponent* User = nullptr;
    static inline game::ShoppingGame* ShoppingGame = nullptr;
    // The open store as furniture and characters see it (the same object).
    static inline game::IStoreContext* Store = nullptr;
    static inline game::ParticleManager* ParticleManager = nullptr;
    static inline int32_t FromLevel = 0;
    static inline IPlatformHelper* PlatformHelper = nullptr;
    static inline game::PlatformComponent* PlatformComponent = nullptr;
    static inline game::TaskManager* TaskManager = nullptr;
    static inline ADComponent* AD = nullptr;
    static inline NativeComponent* Native = nullptr;

    // Empties every slot (between runs in one process, as tests do).
    static void Reset();
};

}  // namespace sk::game
