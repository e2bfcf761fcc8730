/*
 * Moves store visuals from their records to their ends and hides them when their work is done.
 * Packages and money share one flight builder and act on landing: a package runs its record's
 * callback, a bundle reveals its money model. Tips jump to a spot and wait for the player's touch,
 * and the VIP label follows its customer frame by frame. Hiding a package, bundle or tip kills the
 * tweens tied to its object, so a flight cut short does not land.
 */
#include "game/store/FlyingEntities.h"

#include <algorithm>

#include "game/model/ICustomer.h"
#include "game/store/CharacterComponent.h"
#include "game/store/ParticleManager.h"
#include "game/services/GameEntry.h"
#include "engine/tween/Tween.h"
#include "game/store/EntityShow.h"
#include "game/services/IStoreContext.h"
#include "game/model/MoneyLedger.h"

namespace sk::game {

namespace {

// Used as a duration in seconds, not a speed: a larger value makes a slower flight.
float GoodsFlySpeed() { return GameEntry::Store ? GameEntry::Store->Tuning().GoodsFlySpeed : 0.3f; }

void HideSelf(EntityLogic& logic) { EntityShow::HideEntity(GameEntry::Entity.Need(), &logic); }

// The shared flight: straight across in `d`, up to `rise` above the higher
// of its two ends by half time and back down by the end, turning to
// `endRotation` on the way. (Measured from the higher end, a good leaving the
// top of a tall stack or landing on a back shelf stays on screen.)
Sequence Flight(Transform& t, const Vector3& end, const Quaternion& endRotation, float rise, float d) {
    // From height 1 to height 3 with a rise of 0.8, the top is 3.8, reached at half of `d`.
    const float top = std::max(t.Position().y, end.y) + rise;
    Sequence s = Tweens::NewSequence();
    s.Insert(0, DOMove(t, end, d).SetEase(Ease::Linear));
    s.Insert(0, DOMoveY(t, top, d / 2).SetEase(Ease::OutCubic));
    s.Insert(d / 2, DOMoveY(t, end.y, d / 2).SetEase(Ease::InCirc));
    s.Insert(0, DORotateQuaternion(t, endRotation, d).SetEase(Ease::Linear));
    // Ties the sequence to the object, which is the key that the KillTarget calls in OnHide use.
    s.SetTarget(&t.gameObject());
    return s;
}

}  // namespace

void PlaceFromData(Component& logic, const EntityData& data) {
    logic.transform().SetPosition(data.Position());
    logic.transform().SetRotation(data.Rotation());
}

void PackageEntity::OnInit(const UserData&) { m_BaseScale = transform().LocalScale(); }

void PackageEntity::OnShow(const UserData& u) {
    Data = DataAs<PackageEntityData>(u);
    transform().SetLocalScale(m_BaseScale);
    if (!Data) return;
    PlaceFromData(*this, *Data);
    // Overrides the position just placed from the record; the record's rotation stays.
    transform().SetPosition(Data->NewPosition);
    GameObject* parent = Data->Parent.Get();
    if (!parent) return;
    // The end point is taken now; a landing node that moves on is not followed.
    const float d = GoodsFlySpeed();
    Sequence s = Flight(transform(), parent->transform().Position(), parent->transform().Rotation(), ArcHeight, d);
    if (Data->Case == 2)
        s.Insert(0, DOScale(transform(), ShelfLandingScale, d).SetEase(Ease::InCirc));
    // This copy keeps the record alive through its callback, even if Data is replaced meanwhile.
    auto data = Data;
    s.OnComplete([this, data] {
        if (data->Callback) data->Callback();
        HideSelf(*this);
    });
}

void PackageEntity::OnHide(bool, const UserData&) { Tweens::KillTarget(&gameObject()); }

void MoneyEntity::OnShow(const UserData& u) {
    Data = DataAs<MoneyData>(u);
    if (!Data) return;
    PlaceFromData(*this, *Data);
    GameObject* target = Data->TargetObject.Get();
    if (!target) return;
    // At the fallback interval of 0.3 a bundle flies for 1.2 seconds.
    const float d = FlightIntervals * GoodsFlySpeed();
    Sequence s = Flight(transform(), target->transform().Position(), target->transform().Rotation(), ArcHeight, d);
    Ref<GameObject> landing(target);
    s.OnComplete([this, landing] {
        // Asked at landing, not at launch, because the pile may be emptied during the flight. A
        // record without the StillOnPile check counts as owed.
        const bool owed = !Data || !Data->StillOnPile || Data->StillOnPile();
        if (GameObject* t = landing.Get(); t && owed) t->SetActive(true);
        HideSelf(*this);
    });
}

void MoneyEntity::OnHide(bool, const UserData&) { Tweens::KillTarget(&gameObject()); }

void Tips::OnShow(const UserData& u) {
    Data = DataAs<TipsData>(u);
    if (!Data) return;
    PlaceFromData(*this, *Data);
    DOJump(transform(), Data->Center, JumpPower, 1, JumpSeconds);
}

void Tips::OnHide(bool, const UserData&) { Tweens::KillTarget(&gameObject()); }

void Tips::OnTriggerEnter(Collider& other) {
    // The visibility test keeps a tip that is already hidden from paying again.
    if (!Visible() || other.gameObject().name() != "Player") return;
    IStoreContext* store = GameEntry::Store;
    const int64_t tips = store ? store->Tuning().VipTips : 0;
    bool paid = false;
    if (CharacterComponent* player = store ? store->Player() : nullptr)
        if (player->AddMoney(tips)) {
            MoneyLedger::Reward(tips);
            paid = true;
        }
    if (ParticleManager* particles = GameEntry::ParticleManager) {
        // The first call gets 0 when the purse refused the tip or there is no player, while the
        // label gets the configured amount either way.
        particles->ShowUIMoney(transform().Position(), paid ? tips : 0);
        particles->ShowUIMoneyLabel(transform().Position(), tips);
    }
    HideSelf(*this);
}

void VipLabelEntity::OnShow(const UserData& u) {
    Data = DataAs<VipLabelData>(u);
    if (Data) PlaceFromData(*this, *Data);
}

void VipLabelEntity::OnUpdate(float, float) {
    EntityLogic* customer = Data ? Data->Target.Get() : nullptr;
    if (!customer) {
        // A label without a record has no customer to lose, so it is left as it is.
        if (Data) HideSelf(*this);
        return;
    }
    transform().SetPosition(customer->transform().Position() + Vector3{0, HeightAboveCustomer, 0});
    auto* shopper = dynamic_cast<const ICustomer*>(customer);
    // A target that is not an ICustomer counts as not working, so its label goes too.
    if (!shopper || !shopper->GetWorking()) HideSelf(*this);
}

}  // namespace sk::game
