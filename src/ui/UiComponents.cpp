/*
 * Adds the UI forms to the shared component registry, each under its class name as a string, once
 * RegisterUiComponents has run. RegisterGameComponents calls this as its last step, so a caller of
 * that function gets the forms too.
 */
#include "platform/ComponentRegistry.h"
#include "ui/GuiForm.h"
#include "ui/LoadingForm.h"
#include "ui/MySplash.h"
#include "ui/SplashView.h"
#include "ui/TimingBarComponent.h"
#include "ui/UIMoneyForm.h"
#include "ui/UITouchForm.h"
#include "ui/UpgradeForm.h"
#include "ui/VendingMachineForm.h"
#include "ui/VipUpgradeForm.h"

namespace sk::game {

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
