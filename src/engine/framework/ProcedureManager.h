#pragma once
// The run's top-level state machine: start-up, splash, preparation and the
// main procedure are states of one machine owned by this manager. A
// procedure is an FsmState<ProcedureManager>, so it moves on with
// ChangeState<ProcedureNext>(fsm). The machine is stepped by the FsmManager's
// update like every other.
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/Fsm.h"

namespace sk {

class ProcedureManager {
public:
    using Procedure = FsmState<ProcedureManager>;

    ProcedureManager() = default;
    // Destroys the machine (running the procedures' leave and destroy hooks)
    // if its FsmManager is still there.
    ~ProcedureManager();
    ProcedureManager(const ProcedureManager&) = delete;
    ProcedureManager& operator=(const ProcedureManager&) = delete;

    // Creates the machine with every procedure of the run (each one's OnInit
    // runs now). False with an error when already initialised or when the
    // machine cannot be made.
    bool Initialize(FsmManager& fsmManager, std::vector<std::unique_ptr<Procedure>> procedures);

    template <class T>
    bool StartProcedure() {
        Fsm<ProcedureManager>* fsm = Live();
        if (!fsm) {
            Log::Error("Start procedure '{}' before the procedure manager is initialised", DemangledTypeName(typeid(T)));
            return false;
        }
        return fsm->template Start<T>();
    }

    template <class T>
    bool HasProcedure() const {
        Fsm<ProcedureManager>* fsm = Live();
        return fsm && fsm->template HasState<T>();
    }
    template <class T>
    T* GetProcedure() const {
        Fsm<ProcedureManager>* fsm = Live();
        return fsm ? fsm->template GetState<T>() : nullptr;
    }

    // The current procedure, null before the start.
    Procedure* CurrentProcedure() const;
    std::string CurrentProcedureName() const;
    // Game seconds since the current procedure was entered.
    float CurrentProcedureTime() const;
    // The machine, null before Initialize or once it was destroyed.
    Fsm<ProcedureManager>* ProcedureFsm() const { return Live(); }

    // Leaves the current procedure and destroys the machine.
    void Shutdown();

    static constexpr const char* kFsmName = "Procedure";

private:
    // The machine while it is alive in a live FsmManager (whoever destroyed it).
    Fsm<ProcedureManager>* Live() const;

    FsmManager* m_FsmManager = nullptr;
    std::weak_ptr<void> m_FsmManagerAlive;
    Fsm<ProcedureManager>* m_Fsm = nullptr;
};

}  // namespace sk
