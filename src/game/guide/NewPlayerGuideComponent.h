#pragma once
// The new-player guide: a short state machine on the store world's object
// that leads a first-time player through the loop (serve at the checkstand,
// fetch from the storage, stock the first shelf), then points out the next
// shelf, the next area, the upgrade zone and the VIP upgrade zone. It points
// with the screen-edge arrow, with bobbing markers placed in the level and
// by flying the camera to a target for a moment; it reveals parts of the
// level as it goes and saves how far the player got ("Setting.GuideProgress",
// shared by all levels), so a restart resumes at that step and a finished
// guide never runs again.
#include <optional>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/framework/Fsm.h"

namespace sk::game {

class CameraFollower;
class ShelfComponent;
class ShoppingGame;

class NewPlayerGuideComponent : public Component {
public:
    // The steps by their place in the state list; progress values select them.
    static constexpr int StepCount = 8;
    // A saved progress at or above this means the guide is over.
    static constexpr int FinishedProgress = 7;
    static constexpr const char* FsmName = "NewPlayerGuide";

    sk::FsmRef<NewPlayerGuideComponent> Fsm;

    // Level data.
    Ref<GameObject> StorageGuideTransform;     // marker at the storage
    Ref<GameObject> ShelfGuideTransform;       // marker at the next shelf's unlock zone
    int32_t ShowShelfMoney = 0;                // purse at which the next shelf is pointed out
    Ref<GameObject> UnlockShelfGuide;          // camera target for the next shelf
    int32_t ShowAreaMoney = 0;                 // purse at which the next area is pointed out
    Ref<GameObject> NextAreaGuideTransform;    // marker at the next area
    Ref<GameObject> AreaGuide;                 // camera target for the next area, shown with it
    Ref<GameObject> UpgradeGuideTransform;     // marker at the upgrade zone
    Ref<GameObject> VipUpgradeGuideTransform;  // marker at the VIP zone, also its camera target
    Ref<GameObject> CheckstandGuideTransform;  // marker at the checkstand
    Ref<GameObject> AddGoodsGuide;             // hint while the first shelf should be stocked
    Ref<GameObject> UpgradeObject;             // the upgrade zone, hidden until its step
    Ref<GameObject> VipUpgradeObject;          // the VIP zone, hidden until its step
    Ref<GameObject> StorageObject;             // storage scenery, hidden until its step
    Ref<GameObject> ShelfObject;               // the next shelf's unlock zone, hidden until its step
    Ref<GameObject> NextAreaObject;            // the next area's entrance, hidden until its step
    Ref<GameObject> VipUpgradeAreaObject;      // the VIP step waits until this is active
    // The function whose purchase makes NextAreaObject unnecessary.
    int32_t NextAreaFunctionId = 26;

    // Name of the current state, refreshed every frame for inspection.
    std::string FsmState;
    const std::type_info* m_NamedState = nullptr;  // the state FsmState names

    Ref<game::CameraFollower> CameraFollower;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Builds the state machine and starts it at `guideStep` (0 to 7).
    void Init(int32_t guideStep);
    // Stops the guide for this level: the machine is destroyed, arrow hidden.
    void DestroyGuideFsm();

    void ShowGuideArrow(const Vector3& targetPosition);
    void HideGuideArrow();
    // Where the arrow points, while it is asked to show.
    const std::optional<Vector3>& ArrowTarget() const { return m_ArrowTarget; }

    // Saves the step reached.
    static void SaveProgress(int32_t progress);
    static int32_t SavedProgress();

    // Shows a guided object, unless it is the unlock zone of a function that
    // is already bought (showing it would offer the purchase again).
    void Reveal(GameObject* go) const;
    // The store world's first shelf, or null.
    ShelfComponent* FirstShelf() const;
    ShoppingGame* Game() const;
    // Number of shelves open in the level.
    int ActiveShelfCount() const;
    // The machine, while the manager still runs it.
    sk::Fsm<NewPlayerGuideComponent>* LiveFsm() const;

    const char* TypeName() const override { return "NewPlayerGuideComponent"; }
    static void Reflect(FieldList<NewPlayerGuideComponent>& f);

private:
    std::optional<Vector3> m_ArrowTarget;
    int m_LeavingToken = 0;
    bool m_Subscribed = false;
};

}  // namespace sk::game
