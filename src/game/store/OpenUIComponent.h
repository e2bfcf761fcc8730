#pragma once
// A form zone: standing in it for TriggerStayInterval physics steps opens a
// form (an upgrade panel, or a vending machine's panel), once per visit;
// leaving closes it again.
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class OpenUIComponent : public Component {
public:
    // Physics steps the player must stay before the form opens.
    int32_t TriggerStayInterval = 30;
    // Steps stayed so far; -1 once the form is open, until the player leaves.
    int32_t TriggerTick = 0;
    // Row id of the form in the form table.
    int32_t FormId = 0;
    // Above 0: handed to the form as a VendingMachineFormData.
    int32_t FunctionId = 0;

    // Serial id of the form this zone opened, if it opened one.
    std::optional<int> OpenFormSerialId() const { return m_OpenForm; }

    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    const char* TypeName() const override { return "OpenUIComponent"; }
    static void Reflect(FieldList<OpenUIComponent>& f) {
        f("TriggerStayInterval", &OpenUIComponent::TriggerStayInterval)("FormId", &OpenUIComponent::FormId)(
            "FunctionId", &OpenUIComponent::FunctionId);
    }

private:
    std::optional<int> m_OpenForm;
};

}  // namespace sk::game
