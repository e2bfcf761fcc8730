/*
 * Runs the procedures as states of one machine that an FsmManager owns. Only a plain pointer to it
 * is kept here, so the accessors go through Live first.
 */
#include "engine/framework/ProcedureManager.h"

namespace sk {

ProcedureManager::~ProcedureManager() { Shutdown(); }

bool ProcedureManager::Initialize(FsmManager& fsmManager, std::vector<std::unique_ptr<Procedure>> procedures) {
    if (Live()) {
        Log::Error("The procedure manager is already initialised");
        return false;
    }
    Fsm<ProcedureManager>* fsm = fsmManager.CreateFsm<ProcedureManager>(kFsmName, this, std::move(procedures));
    if (!fsm) return false;
    m_FsmManager = &fsmManager;
    m_FsmManagerAlive = fsmManager.AliveToken();
    // Set only after CreateFsm has run each OnInit, so during those hooks Live still gives null.
    m_Fsm = fsm;
    return true;
}

Fsm<ProcedureManager>* ProcedureManager::Live() const {
    // The token is tested before m_FsmManager is used, and m_Fsm is only compared, as either may
    // already be freed.
    if (!m_Fsm || m_FsmManagerAlive.expired()) return nullptr;
    return m_FsmManager->GetFsm<ProcedureManager>(kFsmName) == m_Fsm ? m_Fsm : nullptr;
}

ProcedureManager::Procedure* ProcedureManager::CurrentProcedure() const {
    Fsm<ProcedureManager>* fsm = Live();
    return fsm ? fsm->CurrentState() : nullptr;
}

std::string ProcedureManager::CurrentProcedureName() const {
    Fsm<ProcedureManager>* fsm = Live();
    return fsm ? fsm->CurrentStateName() : std::string();
}

float ProcedureManager::CurrentProcedureTime() const {
    Fsm<ProcedureManager>* fsm = Live();
    return fsm ? fsm->CurrentStateTime() : 0.0f;
}

void ProcedureManager::Shutdown() {
    Fsm<ProcedureManager>* fsm = Live();
    // Cleared before the destroy, so leave and destroy hooks that ask for the current procedure
    // get null.
    m_Fsm = nullptr;
    if (fsm) m_FsmManager->DestroyFsm(fsm);
    m_FsmManager = nullptr;
    m_FsmManagerAlive.reset();
}

}  // namespace sk
