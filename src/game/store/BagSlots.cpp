/*
 * Keeps slot references in a fixed order and reads full or empty from each object's active flag,
 * so there is no separate count to keep in step. References that no longer resolve are skipped.
 */
#include "game/store/BagSlots.h"

namespace sk::game {

void BagSlots::Assign(const std::vector<Transform*>& found, size_t turn) {
    const size_t n = found.size();
    m_Slots.clear();
    m_Slots.reserve(n);
    // With 15 slots and turn 13 the order is 13, 14, 0, 1 and so on up to 12. An empty list never
    // enters the loop, so the remainder by zero is not reached.
    for (size_t i = 0; i < n; ++i) m_Slots.emplace_back(&found[(i + turn) % n]->gameObject());
}

GameObject* BagSlots::ShowNext(float scale) {
    for (auto& slot : m_Slots) {
        GameObject* go = slot.Get();
        if (!go || go->ActiveSelf()) continue;
        go->SetActive(true);
        go->transform().SetLocalScale({scale, scale, scale});
        return go;
    }
    return nullptr;
}

GameObject* BagSlots::HideLast() {
    for (auto it = m_Slots.rbegin(); it != m_Slots.rend(); ++it) {
        GameObject* go = it->Get();
        if (!go || !go->ActiveSelf()) continue;
        go->SetActive(false);
        return go;
    }
    return nullptr;
}

void BagSlots::HideAll() {
    for (auto& slot : m_Slots)
        if (GameObject* go = slot.Get()) go->SetActive(false);
}

int BagSlots::ShownCount() const {
    int n = 0;
    for (auto& slot : m_Slots)
        if (GameObject* go = slot.Get(); go && go->ActiveSelf()) ++n;
    return n;
}

}  // namespace sk::game
