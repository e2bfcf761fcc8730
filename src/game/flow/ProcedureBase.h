#pragma once
#include "engine/framework/ProcedureManager.h"

namespace sk::game {

using ProcedureOwner = Fsm<ProcedureManager>;

// Base of the game's procedures.
class ProcedureBase : public FsmState<ProcedureManager> {
public:
    virtual bool UseNativeDialog() const = 0;
};

}  // namespace sk::game
