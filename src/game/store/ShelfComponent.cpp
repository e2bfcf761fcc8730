/*
 * Runs a shelf whose stock is held in the active flags of its places: showing a place adds a good,
 * hiding it removes one. The trigger methods gather time while the player stands there, and each
 * full interval takes a bag slot from the player for Takeon. Takeon claims a place and sends a
 * package, whose callback grows the good on landing. Update derives the label and empty icon from
 * the flags.
 */
#include "game/store/ShelfComponent.h"

#include <memory>
#include <string>

#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "game/store/EntityShow.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {

bool IsPlayer(const Collider& other) { return other.gameObject().name() == "Player"; }

}  // namespace

int ShelfComponent::GoodsCount() const {
    int n = 0;
    for (auto& g : GoodsList)
        if (g && g->ActiveInHierarchy()) ++n;
    return n;
}

// References that yield null are skipped here, so a lost place is neither shown nor hidden, though
// Capacity still counts it.
GameObject* ShelfComponent::FirstPlace(bool shown) const {
    for (auto& g : GoodsList)
        if (GameObject* place = g.Get())
            if (place->ActiveSelf() == shown) return place;
    return nullptr;
}

bool ShelfComponent::IsFull() const { return !GoodsList.empty() && FirstPlace(false) == nullptr; }

bool ShelfComponent::IsEmpty() const { return FirstPlace(true) == nullptr; }

// Without a store the limit is 0, so a customer who is not a VIP gets nothing even with an empty
// bag.
int32_t ShelfComponent::CustomerLimit() {
    return GameEntry::Store ? GameEntry::Store->Tuning().CustomerCapacity : 0;
}

// The value serves as seconds between two goods from the player, so a larger one means slower
// stocking.
float ShelfComponent::GoodsFlySpeed() {
    return GameEntry::Store ? GameEntry::Store->Tuning().GoodsFlySpeed : 0.3f;
}

void ShelfComponent::SendPackage(const Vector3& from, GameObject* parent, int32_t flightCase, float growSeconds,
                                 const Vector3& size) {
    auto data = std::make_shared<PackageEntityData>(EntityShow::GenerateSerialId(GameEntry::Entity.Need()));
    data->NewPosition = from;
    data->Parent = parent;
    data->Case = flightCase;
    // The target may be gone when the package lands, so the callback keeps a Ref and asks it again
    // then.
    Ref<GameObject> landing(parent);
    // The good pops in, a little bigger for a moment before it settles.
    data->Callback = [landing, growSeconds, size] {
        if (GameObject* p = landing.Get()) DOScale(p->transform(), size, growSeconds).SetEase(Ease::OutBack);
    };
    EntityShow::ShowPackage(GameEntry::Entity.Need(), data);
}

void ShelfComponent::Start() {
    for (auto& g : GoodsList)
        if (GameObject* place = g.Get()) RestScale(place);
}

Vector3 ShelfComponent::RestScale(const GameObject* place) {
    for (const auto& [p, scale] : m_RestScales)
        if (p == place) return scale;
    Vector3 scale = place->transform().LocalScale();
    // A place first seen while it grows (or shrunk to nothing) is taken at full size.
    if (scale.x <= 0 || scale.y <= 0 || scale.z <= 0) scale = Vector3::One();
    m_RestScales.emplace_back(place, scale);
    return scale;
}

bool ShelfComponent::Takeon(GameObject* target) {
    GameObject* place = FirstPlace(false);
    if (!place) return false;
    // Must be read before the scale is zeroed below; a place first seen at zero would be recorded
    // as size 1.
    const Vector3 size = RestScale(place);
    // Shown while the package still flies, so the next Takeon picks another place.
    place->SetActive(true);
    place->transform().SetLocalScale({0, 0, 0});
    const Vector3 from = target ? target->transform().Position() : place->transform().Position();
    // Case 2: the package shrinks as it flies and the real good grows in its place.
    SendPackage(from, place, 2, PlaceGrowSeconds, size);
    return true;
}

void ShelfComponent::Update() {
    TextMesh* label = CapacityLabel.Get();
    GameObject* icon = EmptyIcon.Get();
    if (!label && !icon) return;
    // One pass for both: the count (as GoodsCount) and whether any place is
    // shown (as IsEmpty); a place shown in the hierarchy is shown itself.
    int count = 0;
    bool anyShown = false;
    for (auto& g : GoodsList)
        if (GameObject* place = g.Get(); place && place->ActiveSelf()) {
            anyShown = true;
            if (place->ActiveInHierarchy()) ++count;
        }
    if (label) {
        const int capacity = Capacity();
        // m_LabelCount starts at -1, which no count equals, so the first pass writes the text.
        if (m_LabelWritten.Get() != label || count != m_LabelCount || capacity != m_LabelCapacity) {
            label->Text = std::to_string(count) + "/" + std::to_string(capacity);
            m_LabelWritten = CapacityLabel;
            m_LabelCount = count;
            m_LabelCapacity = capacity;
        }
    }
    if (icon && icon->ActiveSelf() == anyShown) icon->SetActive(!anyShown);
}

void ShelfComponent::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    m_PlayerChargeTick = 0;
    if (TextMesh* label = CapacityLabel.Get()) {
        GameObject& go = label->gameObject();
        go.SetActive(true);
        go.transform().SetLocalScale({0, 0, 0});
        DOScale(go.transform(), 1.0f, LabelPopSeconds);
    }
}

void ShelfComponent::OnTriggerStay(Collider& other) {
    // The full check must come before the player's Takeoff: a good already let go would find no
    // place in Takeon.
    if (!IsPlayer(other) || IsFull()) return;
    m_PlayerChargeTick += Engine::Get().clock().FixedDeltaTime();
    const float interval = GoodsFlySpeed();
    if (m_PlayerChargeTick <= interval) return;
    // The rest carries over: 0.31 gathered against an interval of 0.3 leaves 0.01.
    m_PlayerChargeTick -= interval;
    CharacterComponent* player = GameEntry::Store ? GameEntry::Store->Player() : nullptr;
    GameObject* slot = player ? player->Takeoff() : nullptr;
    // With no slot handed over the time restarts, so the player is asked again only after a whole
    // interval.
    if (slot)
        Takeon(slot);
    else
        m_PlayerChargeTick = 0;
}

void ShelfComponent::OnTriggerExit(Collider& other) {
    if (!IsPlayer(other)) return;
    m_PlayerChargeTick = 0;
    if (TextMesh* label = CapacityLabel.Get()) label->gameObject().SetActive(false);
}

}  // namespace sk::game
