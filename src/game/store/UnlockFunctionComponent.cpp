#include "game/store/UnlockFunctionComponent.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/ParticleSystem.h"
#include "game/services/Extensions.h"
#include "game/model/Constant.h"
#include "game/model/MoneyLedger.h"
#include "game/model/FunctionUnlockedEvent.h"
#include "game/services/IStoreContext.h"
#include "game/store/ISteeredFigure.h"
#include "engine/framework/EventBus.h"

namespace sk::game {

namespace {
bool IsPlayer(const Collider& other) { return other.gameObject().name() == "Player"; }

CharacterComponent* Purse() {
    IStoreContext* store = GameEntry::Store;
    return store ? store->Player() : nullptr;
}
}  // namespace

std::string UnlockFunctionComponent::PaymentTweenId() const { return "unlock" + std::to_string(Id); }

void UnlockFunctionComponent::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    m_Player = dynamic_cast<Component*>(other.gameObject().GetComponent<ISteeredFigure>());
    m_LastPosition = other.gameObject().transform().Position();
    if (TextMesh* label = PriceLabel.Get()) {
        m_LabelScale = label->transform().LocalScale();
        DOScale(label->transform(), m_LabelScale * LabelGrowth, LabelScaleSeconds);
    }
}

void UnlockFunctionComponent::OnTriggerStay(Collider& other) {
    if (!IsPlayer(other)) return;
    // Paying only happens while the player stands still: not steering, and not
    // carried along by anything else either (a ride, a push, a scripted walk).
    auto* player = dynamic_cast<const ISteeredFigure*>(m_Player.Get());
    const Vector3 at = other.gameObject().transform().Position();
    const bool moved = Vector3::Distance(at, m_LastPosition) > StillDistance;
    m_LastPosition = at;
    if (!player || player->IsMoving() || moved) {
        if (m_PaymentTween.IsPlaying()) Tweens::Pause(PaymentTweenId());
        return;
    }
    if (m_PaymentTween.IsPlaying()) return;
    if (m_Unlocked) return;
    if (Price <= 0) {
        Unlock();
        return;
    }
    StartPayment();
}

float UnlockFunctionComponent::PaidShare() const {
    IStoreContext* store = GameEntry::Store;
    const LockedFunctionConfig* cfg = store ? store->FindLockedFunction(Id) : nullptr;
    if (m_Unlocked || Price <= 0) return 1;
    // The configured price is the whole; a plate paid into in an earlier
    // session keeps its lower price, so its ring starts part full.
    const int64_t whole = cfg && cfg->Price >= Price ? cfg->Price : Price + m_PaidIn;
    return whole > 0 ? std::clamp(1.0f - static_cast<float>(Price) / static_cast<float>(whole), 0.0f, 1.0f) : 1.0f;
}

float UnlockFunctionComponent::PlateSize() const {
    // The drawn pad says how big the plate is; without one, the zone's trigger.
    for (const auto& child : gameObject().Children())
        if (child->IsAlive() && child->name() == "Pad" && child->GetComponent<MeshRenderer>()) {
            const Vector3 s = child->transform().LocalScale();
            return std::max(std::fabs(s.x), std::fabs(s.z));
        }
    for (BoxCollider* box : gameObject().GetComponents<BoxCollider>())
        if (box->IsTrigger) return std::max(box->Size.x, box->Size.z);
    return DefaultPlateSize;
}

void UnlockFunctionComponent::ShowPaidShare() {
    if (!m_PayRing) {
        Scene* scene = gameObject().scene();
        if (!scene) return;
        GameObject* ring = scene->CreateGameObject("PayRing", &gameObject());
        // Just outside the plate, a hair above it.
        const float across = PlateSize() * RingOverPlate;
        ring->transform().SetLocalPosition({0, 0.02f, 0});
        ring->transform().SetLocalScale({across, 1, across});
        MeshRenderer* r = ring->AddComponent<MeshRenderer>();
        r->Mesh = PrimitiveShape::Ring;
        r->Color = Color::Hex(0x3fbf4f);
        r->CastShadows = false;
        m_PayRing = Ref<MeshRenderer>(r);
    }
    m_PayRing->SetFloat("_Angle", PaidShare() * FullRingAngle);
}

void UnlockFunctionComponent::StartPayment() {
    CharacterComponent* purse = Purse();
    int64_t t = purse ? purse->TempMoney : 0;
    if (t < 1) return;
    int64_t end = t < Price ? Price - t : 0;
    // A payment paused by leaving is never resumed; this one pays on from where it stopped.
    Tweens::Kill(PaymentTweenId());
    m_PaymentTween =
        Tweens::ToInt64([this] { return Price; }, [this](int64_t x) { SetPrice(x); }, end, PaymentSeconds)
            .SetId(PaymentTweenId())
            .SetTarget(this)
            .OnComplete([this] {
                if (Price == 0 && !m_Unlocked) Unlock();
            });
}

void UnlockFunctionComponent::SetPrice(int64_t x) {
    if (x == Price) return;
    // The purse pays exactly what the price dropped. When it cannot (a panel
    // spent the money meanwhile) the price stays and this payment ends: a
    // price that dropped unpaid would hand out the function for nothing.
    CharacterComponent* purse = Purse();
    if (!purse || !purse->AddMoney(x - Price)) {
        m_PaymentTween.Kill();
        return;
    }
    m_PaidIn += Price - x;
    Price = x;
    ShowPaidShare();
    if (TextMesh* label = PriceLabel.Get())
        label->Text = Extensions::FormatNumber(x, 1) + Constant::GameData::DollarLabelText;
    // Paid in full: the function is the player's now, even if the player steps
    // off before the payment's last frame.
    if (Price == 0 && !m_Unlocked) Unlock();
}

void UnlockFunctionComponent::OnTriggerExit(Collider& other) {
    if (!IsPlayer(other)) return;
    if (m_PaymentTween.IsPlaying()) Tweens::Pause(PaymentTweenId());
    if (TextMesh* label = PriceLabel.Get()) DOScale(label->transform(), m_LabelScale, LabelScaleSeconds);
}

void UnlockFunctionComponent::OnDestroy() { Tweens::Kill(PaymentTweenId()); }

void UnlockFunctionComponent::StepPlayerOutOf(GameObject& fixture) {
    Component* figure = m_Player.Get();
    if (!figure) return;
    Transform& body = figure->gameObject().transform();
    // How wide the player is: the widest of his own solid shapes.
    float radius = 0;
    const Vector3 scale = body.LossyScale();
    for (Collider* c : figure->gameObject().GetComponents<Collider>())
        if (!c->IsTrigger) radius = std::max(radius, c->ShapeParams().Radius * std::max(std::fabs(scale.x), std::fabs(scale.z)));
    const Vector3 start = body.Position();
    Vector3 at = start;
    // Out of each solid box of the fixture in turn (a box's footprint, grown
    // by the player's width); a few rounds settle boxes that touch.
    for (int round = 0; round < 3; ++round) {
        bool moved = false;
        for (BoxCollider* box : fixture.GetComponentsInChildren<BoxCollider>()) {
            if (box->IsTrigger) continue;
            const Transform& t = box->transform();
            const Vector3 s = t.LossyScale();
            const float sx = std::max(std::fabs(s.x), 1e-4f), sz = std::max(std::fabs(s.z), 1e-4f);
            const Vector3 p = t.InverseTransformPoint(at) - box->Center;
            const float hx = std::fabs(box->Size.x) * 0.5f + radius / sx, hz = std::fabs(box->Size.z) * 0.5f + radius / sz;
            if (std::fabs(p.x) >= hx || std::fabs(p.z) >= hz) continue;
            // Toward the plate where it lies off the box's middle (the side he
            // came from, and the one the camera sees in every store); else
            // through the nearer side.
            const Vector3 plate = t.InverseTransformPoint(gameObject().transform().Position()) - box->Center;
            const float px = plate.x / hx, pz = plate.z / hz;
            const bool towardPlate = std::max(std::fabs(px), std::fabs(pz)) > 0.2f;
            const bool alongX = towardPlate ? std::fabs(px) > std::fabs(pz)
                                            : (hx - std::fabs(p.x)) * sx <= (hz - std::fabs(p.z)) * sz;
            const float side = towardPlate ? (alongX ? px : pz) : (alongX ? p.x : p.z);
            Vector3 out = p;
            const float clear = StepOutClearance;
            if (alongX)
                out.x = (side < 0 ? -1.0f : 1.0f) * (hx + clear / sx);
            else
                out.z = (side < 0 ? -1.0f : 1.0f) * (hz + clear / sz);
            const Vector3 world = t.TransformPoint(out + box->Center);
            at = {world.x, start.y, world.z};
            moved = true;
        }
        if (!moved) break;
    }
    if (Vector3::Distance(at, start) < 1e-4f) return;
    DOMove(body, at, StepOutSeconds).SetTarget(&figure->gameObject());
}

void UnlockFunctionComponent::Unlock() {
    IStoreContext* store = GameEntry::Store;
    if (!store) return;
    m_Unlocked = true;
    // The plate's work is done; its ring goes with it.
    if (MeshRenderer* ring = m_PayRing.Get()) ring->gameObject().SetActive(false);
    // What was paid in is spent now; the plate holds nothing any more.
    MoneyLedger::Purchase(m_PaidIn);
    m_PaidIn = 0;
    store->UnlockFunction(Id);
    const LockedFunctionConfig* cfg = store->FindLockedFunction(Id);
    if (!cfg) {
        Log::Warning("功能解锁失败，请检查配置");
        return;
    }
    if (GameObject* target = cfg->TargetObject.Get()) {
        target->SetActive(true);
        StepPlayerOutOf(*target);
        // The new fixture reacts to nobody until it has grown in and settled.
        std::vector<std::pair<Ref<BoxCollider>, bool>> boxes;
        for (BoxCollider* box : target->GetComponentsInChildren<BoxCollider>()) {
            boxes.emplace_back(Ref<BoxCollider>(box), box->Enabled());
            box->SetEnabled(false);
        }
        target->transform().SetLocalScale({GrowFromScale, GrowFromScale, GrowFromScale});
        Tweens::NewSequence()
            .Append(DOScale(target->transform(), 1.0f, GrowSeconds).SetEase(Ease::OutBack))
            .AppendInterval(CollidersOffSeconds)
            .AppendCallback([boxes = std::move(boxes)] {
                for (auto& [box, enabled] : boxes)
                    if (BoxCollider* b = box.Get()) b->SetEnabled(enabled);
            })
            .SetTarget(target);
    }
    for (auto& hidden : cfg->HideObjects)
        if (GameObject* h = hidden.Get()) h->SetActive(false);
    if (EventBus* events = GameEntry::Event.Need()) {
        auto e = std::make_shared<FunctionUnlockedEvent>();
        e->FunctionId = Id;
        e->Target = cfg->TargetObject.Get();
        events->FireNow(this, e);
    }
}

}  // namespace sk::game
