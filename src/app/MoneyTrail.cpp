/*
 * Appends a line of money figures to a file just before a settings store commits. AttachTo
 * registers Note as the store's before-commit callback; Note asks Describe for the figures, puts
 * the frame number in front and writes the line. Describe reads the live world and keeps
 * references to its tills and plates between calls. Note does nothing until Open has succeeded.
 */
#include "app/MoneyTrail.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/MoneyLedger.h"
#include "game/services/GameEntry.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

bool MoneyTrail::Open(const std::string& path, std::string* error) {
    m_Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (m_Fd < 0 && error) *error = fmt::format("cannot write the money trail {}: {}", path, std::strerror(errno));
    return m_Fd >= 0;
}

// The store's callback captures this object, so it is cleared before the object goes away. A store
// that is still attached must therefore outlive the trail, or Detach() must be called first.
MoneyTrail::~MoneyTrail() {
    Detach();
    if (m_Fd >= 0) ::close(m_Fd);
}

void MoneyTrail::AttachTo(SettingsStore& store) {
    Detach();
    m_Store = &store;
    store.SetBeforeCommit([this] { Note(); });
}

void MoneyTrail::Detach() {
    if (m_Store) m_Store->SetBeforeCommit(nullptr);
    m_Store = nullptr;
}

std::string MoneyTrail::Describe() {
    ShoppingGame* world = GameEntry::ShoppingGame;
    if (!world || !world->MainCharacter) return {};
    // The lists belong to one world: a different one means another level, so both are rebuilt. An
    // entry whose reference yields null later adds nothing to the sums.
    if (m_World.Get() != world) {
        m_World = world;
        m_Tills.clear();
        m_Plates.clear();
        for (Scene* s : Engine::Get().Scenes())
            for (auto& root : s->RootObjects()) {
                for (VendingMachineComponent* till : root->GetComponentsInChildren<VendingMachineComponent>(true))
                    m_Tills.emplace_back(till);
                for (UnlockFunctionComponent* plate : root->GetComponentsInChildren<UnlockFunctionComponent>(true))
                    m_Plates.emplace_back(plate);
            }
    }
    int64_t tills = 0, plates = 0;
    for (auto& t : m_Tills)
        if (VendingMachineComponent* till = t.Get()) tills += till->Money;
    for (auto& p : m_Plates)
        if (UnlockFunctionComponent* plate = p.Get()) plates += plate->PaidIn();
    CheckstandComponent* desk = world->Checkstand.Get();
    std::string unlocked;
    for (int32_t id : world->UnlockedFunctions) {
        if (!unlocked.empty()) unlocked += ',';
        unlocked += std::to_string(id);
    }
    nlohmann::json upgrades = world->UpgradeItems;
    const CharacterComponent& player = *world->MainCharacter;
    return fmt::format("{} {} {} {} {} {} {} {} {} {}", world->Level, player.TempMoney, desk ? desk->Money : 0, tills,
                       plates, MoneyLedger::Net(), player.MaxCapacity, player.ChargeSpeed,
                       unlocked.empty() ? "-" : unlocked, upgrades.dump());
}

void MoneyTrail::Note() {
    if (m_Fd < 0) return;
    std::string now = Describe();
    if (now.empty()) return;
    const std::string line = fmt::format("{} {}\n", m_Frame, now);
    // One write: a kill leaves the line whole or absent.
    ssize_t n;
    // An interrupted call that returned -1 wrote no bytes, so repeating it cannot double part of a
    // line.
    do n = ::write(m_Fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
}

}  // namespace sk::game
