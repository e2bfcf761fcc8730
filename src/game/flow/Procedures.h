/*
 * Declares the states so that each carries its own readiness and none reads another's members;
 * what links them is the order in which they switch. Start-up flags are reset or computed on entry
 * and read in the per-frame update. The main procedure alone answers false to UseNativeDialog, and
 * it alone owns objects that last beyond one entry, the game modes.
 */
#pragma once
// The procedures of a run: start-up, splash wait, resource preparation,
// preloading, then the main procedure for the rest of the run.
#include <map>
#include <memory>

#include "game/flow/GameBase.h"
#include "game/flow/ProcedureBase.h"

namespace sk::game {

class ProcedureLaunch : public ProcedureBase {
public:
    bool UseNativeDialog() const override { return true; }
    void OnEnter(ProcedureOwner& fsm) override;
    void OnUpdate(ProcedureOwner& fsm, float elapse, float real) override;
};

class ProcedureSplash : public ProcedureBase {
public:
    bool UseNativeDialog() const override { return true; }
    // False from entry until the one-second routine raises it; OnUpdate does nothing before that.
    bool animEnd = false;
    void OnEnter(ProcedureOwner& fsm) override;
    void OnUpdate(ProcedureOwner& fsm, float elapse, float real) override;
};

class ProcedureInitResources : public ProcedureBase {
public:
    bool UseNativeDialog() const override { return true; }
    void OnEnter(ProcedureOwner& fsm) override;
    void OnUpdate(ProcedureOwner& fsm, float elapse, float real) override;

private:
    bool m_InitResourcesComplete = false;
};

class ProcedurePreload : public ProcedureBase {
public:
    bool UseNativeDialog() const override { return true; }
    void OnEnter(ProcedureOwner& fsm) override;
    void OnUpdate(ProcedureOwner& fsm, float elapse, float real) override;

private:
    // One entry per loaded item; a single false entry holds back the main procedure.
    std::map<std::string, bool> m_LoadedFlag;
};

class ProcedureMain : public ProcedureBase {
public:
    bool UseNativeDialog() const override { return false; }
    void OnInit(ProcedureOwner& fsm) override;
    void OnEnter(ProcedureOwner& fsm) override;
    void OnUpdate(ProcedureOwner& fsm, float elapse, float real) override;
    void OnLeave(ProcedureOwner& fsm, bool isShutdown) override;
    void OnDestroy(ProcedureOwner& fsm) override;
    // Null before the main procedure is entered and again after it is left, so callers must check.
    GameBase* CurrentGame() const { return m_CurrentGame; }

private:
    std::map<GameMode, std::unique_ptr<GameBase>> m_Games;
    // Borrowed from m_Games, which owns the object.
    GameBase* m_CurrentGame = nullptr;
};

}  // namespace sk::game
