/*
 * Binds component names, given as strings, to the C++ types that implement them, in one function
 * that fills the shared ComponentRegistry. The game's own components are entered first, one call
 * each, and RegisterUiForms is then called for the interface forms. A new component type needs
 * both its header above and a line in the function.
 */
#include "game/GameComponents.h"

#include "game/characters/Assistant.h"
#include "game/characters/CameraFollower.h"
#include "game/characters/Customer.h"
#include "game/characters/Player.h"
#include "game/store/AutoDestoryParticle.h"
#include "game/store/CashierAnimationController.h"
#include "game/store/CashierComponent.h"
#include "game/store/HideByBoundary.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/FlyingEntities.h"
#include "game/store/MoneyPileComponent.h"
#include "game/store/OpenUIComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/guide/GuideArrowComponent.h"
#include "game/guide/NewPlayerGuideComponent.h"
#include "game/services/ForAndroid.h"
#include "game/store/AdAssistantComponent.h"
#include "game/store/AdBalanceCarComponent.h"
#include "game/store/AdMoneyComponent.h"
#include "game/store/AdStorageComponent.h"
#include "game/services/InterstitialAdAutoPopComponent.h"
#include "game/services/NativeComponent.h"
#include "game/services/PlatformComponent.h"
#include "engine/core/ComponentRegistry.h"
#include "game/world/AutoSaveComponent.h"
#include "game/ui/GuiForm.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

// Works on the single registry instance and returns nothing. It has to run before any content that
// names these types is loaded, since a name can only be resolved once it has been entered.
void RegisterGameComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<ShoppingGame>("ShoppingGame");
    // Each level is a type of its own with its own name, so a further level needs its own line
    // here.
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
    // The string is the key that content uses, so it has to keep this exact spelling. Renaming the
    // class alone leaves content working as long as the string stays the same; changing the string
    // breaks the content that names it.
    r.Register<AutoDestoryParticle>("AutoDestoryParticle");
    r.Register<HideByBoundary>("HideByBoundary");
    r.Register<CashierAnimationController>("CashierAnimationController");
    r.Register<NewPlayerGuideComponent>("NewPlayerGuideComponent");
    r.Register<GuideArrowComponent>("GuideArrowComponent");
    r.Register<ForAndroid>("ForAndroid");
    r.Register<AdMoneyComponent>("AdMoneyComponent");
    r.Register<AdAssistantComponent>("AdAssistantComponent");
    r.Register<AdBalanceCarComponent>("AdBalanceCarComponent");
    r.Register<AdStorageComponent>("AdStorageComponent");
    r.Register<InterstitialAdAutoPopComponent>("InterstitialAdAutoPopComponent");
    r.Register<PlatformComponent>("PlatformComponent");
    r.Register<NativeComponent>("NativeComponent");
    // The forms are entered by their own function, so a new form does not need a line in the list
    // above.
    RegisterUiForms();
}

}  // namespace sk::game
