/*
 * Counts the physics steps the player stays in the zone, opens one form when the count passes the
 * interval, and closes it on exit. TriggerTick holds the state: it climbs from 0, stands at -1
 * after the attempt to open, and returns to 0 on exit.
 */
#include "game/store/OpenUIComponent.h"

#include <memory>
#include <utility>

#include "game/model/VendingMachineFormData.h"
#include "game/services/GameEntry.h"
#include "engine/physics/Collider.h"
#include "engine/framework/FormManager.h"
#include "engine/core/GameObject.h"

namespace sk::game {

namespace {
bool IsPlayer(const Collider& other) { return other.gameObject().name() == "Player"; }
}  // namespace

void OpenUIComponent::OnTriggerStay(Collider& other) {
    if (!IsPlayer(other)) return;
    if (TriggerTick == -1) return;
    // With an interval of 30, the first 30 calls return and the 31st opens the form.
    if (++TriggerTick <= TriggerStayInterval) return;
    // Set before opening, so a failed attempt is not repeated until the player leaves and returns.
    TriggerTick = -1;
    UserData data;
    if (FunctionId > 0) {
        auto formData = std::make_shared<VendingMachineFormData>();
        formData->FunctionId = FunctionId;
        data = formData;
    }
    m_OpenForm = GameEntry::UI.Need() ? GameEntry::UI->OpenUIForm(FormId, std::move(data)) : std::nullopt;
}

void OpenUIComponent::OnTriggerExit(Collider& other) {
    if (!IsPlayer(other)) return;
    TriggerTick = 0;
    // The form may already have been closed by other means, so its serial id is checked first.
    if (m_OpenForm && GameEntry::UI.Need() && GameEntry::UI->HasUIForm(*m_OpenForm)) GameEntry::UI->CloseUIForm(*m_OpenForm);
    m_OpenForm.reset();
}

}  // namespace sk::game
