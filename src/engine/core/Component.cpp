/*
 * Passes a component's calls on to its owning object, to ComponentLife and to the engine's routine
 * runner. The object pointer starts null and is followed unchecked, so transform and name need an
 * attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentLife.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineRunner.h"

namespace sk {

Component::~Component() = default;

Transform& Component::transform() const { return m_GameObject->transform(); }
const std::string& Component::name() const { return m_GameObject->name(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    ComponentLife::EnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const { return m_EnabledCalled; }

RoutineId Component::StartRoutine(Routine routine) {
    // Liveness is set before OnEnable and cleared before OnDisable, so OnEnable may start
    // routines, while OnDisable gets id 0 and its routine is dropped.
    if (!IsActiveAndEnabled()) return 0;
    return Engine::Get().routines().Start(this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { Engine::Get().routines().Stop(id); }
void Component::StopAllRoutines() { Engine::Get().routines().StopAll(this); }
size_t Component::RunningRoutineCount() const { return Engine::Get().routines().CountFor(this); }

}  // namespace sk
