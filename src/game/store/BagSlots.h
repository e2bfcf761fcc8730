#pragma once
// The bag slots of a figure: the "Bag_1" objects on its model, in carrying
// order. A shown slot holds a good, a hidden one is empty; goods go into the
// first empty slot and come out of the last full one. The player, customers
// and assistants all carry this way.
#include <cstddef>
#include <vector>

#include "engine/core/GameObject.h"

namespace sk::game {

class BagSlots {
public:
    // Takes `found` as the slots, turned so that found[turn % size] fills first.
    void Assign(const std::vector<Transform*>& found, size_t turn = 0);
    // Shows the first empty slot at `scale` and returns it; null when all are full.
    GameObject* ShowNext(float scale);
    // Hides the last full slot and returns it; null when all are empty.
    GameObject* HideLast();
    void HideAll();
    // Slots shown now.
    int ShownCount() const;

    size_t size() const { return m_Slots.size(); }
    bool empty() const { return m_Slots.empty(); }
    const Ref<GameObject>& front() const { return m_Slots.front(); }
    const Ref<GameObject>& operator[](size_t i) const { return m_Slots[i]; }
    auto begin() const { return m_Slots.begin(); }
    auto end() const { return m_Slots.end(); }

private:
    std::vector<Ref<GameObject>> m_Slots;
};

}  // namespace sk::game
