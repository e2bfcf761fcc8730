#include "game/world/ChangeLevelComponent.h"

#include "game/services/MyAndroid.h"
#include "game/store/ParticleManager.h"
#include "game/model/DataRows.h"
#include "game/services/GameEntry.h"
#include "game/services/LevelSceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/FormManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/services/Extensions.h"
#include "game/world/AutoSaveComponent.h"
#include "game/world/ShoppingGame.h"
#include "game/model/LevelLeavingEvent.h"
#include "engine/content/ContentResolver.h"
#include "engine/framework/EventBus.h"

namespace sk::game {

void ChangeLevelComponent::OnTriggerEnter(Collider& other) {
    if (TargetLevel <= 0 || m_Leaving) return;
    // Customers and assistants walk through exits too; only the player leaves.
    if (other.gameObject().name() != "Player") return;
    if (!TargetExists()) {
        // A missing target must not freeze the level behind a loading screen
        // that never closes: the player stays and can play on.
        if (!m_WarnedMissing)
            Log::Warning("The exit '{0}' leads to level {1}, which has no scene; the player stays in this level.",
                         gameObject().name(), TargetLevel);
        m_WarnedMissing = true;
        return;
    }
    Leave();
}

void ChangeLevelComponent::Leave() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game) {
        Log::Warning("ChangeLevelComponent: no store world is running; the exit to level {} does nothing", TargetLevel);
        return;
    }
    m_Leaving = true;
    GameEntry::FromLevel = game->Level;

    // Shelf goods and desk money are saved on a cycle; leaving must not lose
    // what changed since the last one. Everything else is saved as it changes.
    if (auto* autoSave = game->GetComponent<AutoSaveComponent>()) autoSave->SaveUserData();

    // Freeze the level being left: no tween, customer or effect of it may
    // run on while the next level comes in.
    Tweens::PauseAll();
    game->SetEnabled(false);
    if (EntityManager* entities = GameEntry::Entity.Need()) {
        entities->HideAllLoadingEntities();
        entities->HideAllLoadedEntities();
    }
    // What runs on the store world's object (the new-player guide) stops now.
    if (EventBus* bus = GameEntry::Event.Need()) {
        auto leaving = std::make_shared<LevelLeavingEvent>();
        leaving->FromLevel = GameEntry::FromLevel;
        leaving->TargetLevel = TargetLevel;
        bus->FireNow(game, leaving);
    }
    if (ParticleManager* particles = GameEntry::ParticleManager) particles->HideAll();

    // The target load waits in the scene manager until the old scene is gone.
    LevelSceneManager* levels = LevelSceneManager::Instance();
    levels->Unload(AssetUtility::GetLevelSceneAsset(GameEntry::FromLevel), {});
    levels->Load(AssetUtility::GetLevelSceneAsset(TargetLevel), {});

    if (GameEntry::UI.Need()) GameEntry::UI->OpenUIForm(LoadingFormId);
    MyAndroid::ShowDialogAd(0, false);
}

bool ChangeLevelComponent::TargetExists() const {
    // Without a content folder to ask (tests of the exit alone) the load decides.
    if (!GameEntry::Resource.Need()) return true;
    return GameEntry::Resource->Exists(AssetUtility::GetLevelSceneAsset(TargetLevel));
}

}  // namespace sk::game
