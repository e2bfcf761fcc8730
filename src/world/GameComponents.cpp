/*
 * Fills the shared component registry with the game's own component types: the store world, the
 * levels, characters, fixtures and flying entities, and the UI forms through RegisterUiForms. Each
 * type is bound to a string, and scene JSON picks a component by such a string in its "type"
 * field. A scene that uses one of these components can therefore be built only after this
 * registration has run.
 */
#include "world/GameComponents.h"

#include "characters/Assistant.h"
#include "characters/CameraFollower.h"
#include "characters/Customer.h"
#include "characters/Player.h"
#include "fixtures/AutoDestoryParticle.h"
#include "fixtures/CashierAnimationController.h"
#include "fixtures/CashierComponent.h"
#include "fixtures/HideByBoundary.h"
#include "fixtures/CharacterComponent.h"
#include "fixtures/CheckstandComponent.h"
#include "fixtures/FlyingEntities.h"
#include "fixtures/MoneyPileComponent.h"
#include "fixtures/OpenUIComponent.h"
#include "fixtures/ShelfComponent.h"
#include "fixtures/StorageComponent.h"
#include "fixtures/UnlockFunctionComponent.h"
#include "fixtures/VendingMachineComponent.h"
#include "flow/ChangeLevelComponent.h"
#include "platform/ComponentRegistry.h"
#include "world/AutoSaveComponent.h"
#include "ui/GuiForm.h"
#include "world/ShoppingGame.h"

namespace sk::game {

void RegisterGameComponents() {
    auto& r = ComponentRegistry::Instance();
    // The string is written by hand beside the template argument, so the compiler does not notice
    // when the two drift apart. Renaming a class here means deciding whether scenes keep the old
    // string.
    r.Register<ShoppingGame>("ShoppingGame");
    r.Register<Level1>("Level1");
    r.Register<Level2>("Level2");
    r.Register<Level3>("Level3");
    r.Register<AutoSaveComponent>("AutoSaveComponent");
    r.Register<DefaultCharacter>("DefaultCharacter");
    r.Register<CameraFollower>("CameraFollower");
    r.Register<Player>("Player");
    r.Register<StorageComponent>("StorageComponent");
    r.Register<ShelfComponent>("ShelfComponent");
    r.Register<CheckstandComponent>("CheckstandComponent");
    r.Register<MoneyPileComponent>("MoneyPileComponent");
    r.Register<CashierComponent>("CashierComponent");
    r.Register<VendingMachineComponent>("VendingMachineComponent");
    r.Register<OpenUIComponent>("OpenUIComponent");
    r.Register<UnlockFunctionComponent>("UnlockFunctionComponent");
    r.Register<ChangeLevelComponent>("ChangeLevelComponent");
    r.Register<Customer>("Customer");
    r.Register<Assistant>("Assistant");
    r.Register<PackageEntity>("PackageEntity");
    r.Register<MoneyEntity>("MoneyEntity");
    r.Register<Tips>("Tips");
    r.Register<VipLabelEntity>("VipLabelEntity");
    // The registered string has the same spelling as the class, and content has to match it letter
    // for letter.
    r.Register<AutoDestoryParticle>("AutoDestoryParticle");
    r.Register<HideByBoundary>("HideByBoundary");
    r.Register<CashierAnimationController>("CashierAnimationController");
    RegisterUiForms();
}

}  // namespace sk::game
