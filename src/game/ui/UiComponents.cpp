/*
 * Adds the UI form and component types to the shared ComponentRegistry, each under a string equal
 * to its class name.
 */
#include "engine/core/ComponentRegistry.h"
#include "game/ui/GuiForm.h"
#include "game/ui/LoadingForm.h"
#include "game/ui/MySplash.h"
#include "game/ui/SplashView.h"
#include "game/ui/TimingBarComponent.h"
#include "game/ui/UIMoneyForm.h"
#include "game/ui/UITouchForm.h"
#include "game/ui/UpgradeForm.h"
#include "game/ui/VendingMachineForm.h"
#include "game/ui/VipUpgradeForm.h"

namespace sk::game {

// RegisterUiComponents runs first, then the types listed here. A new form needs its own line with
// a name no other entry uses.
void RegisterUiForms() {
    RegisterUiComponents();
    auto& r = ComponentRegistry::Instance();
    r.Register<UITouchForm>("UITouchForm");
    r.Register<UIMoneyForm>("UIMoneyForm");
    r.Register<LoadingForm>("LoadingForm");
    r.Register<TimingBarComponent>("TimingBarComponent");
    r.Register<MySplash>("MySplash");
    r.Register<SplashView>("SplashView");
    r.Register<UpgradeForm>("UpgradeForm");
    r.Register<VipUpgradeForm>("VipUpgradeForm");
    r.Register<VendingMachineForm>("VendingMachineForm");
}

}  // namespace sk::game
