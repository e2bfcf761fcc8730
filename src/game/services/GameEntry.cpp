#include "game/services/GameEntry.h"

namespace sk::game {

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

}  // namespace sk::game
