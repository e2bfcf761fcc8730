/*
 * Hands each live object a slot in one table and recycles freed slots, newest first. A slot's
 * generation steps up on release, so Refs taken before that stop matching. Slot 0 is filled from
 * the start and never handed out.
 */
#include "engine/core/Object.h"

namespace sk {

std::vector<ObjectTable::Entry>& ObjectTable::Entries() {
    static std::vector<Entry> entries(1);
    return entries;
}
std::vector<uint32_t>& ObjectTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

uint32_t ObjectTable::Acquire(Object* o, uint32_t& generation) {
    auto& e = Entries();
    auto& f = FreeList();
    uint32_t slot;
    if (!f.empty()) {
        slot = f.back();
        f.pop_back();
    } else {
        slot = static_cast<uint32_t>(e.size());
        e.emplace_back();
        // Growing may move the entries, and Lookup reads through these kept copies, so both must
        // be refreshed here.
        s_Data = e.data();
        s_Size = static_cast<uint32_t>(e.size());
    }
    e[slot].ptr = o;
    generation = e[slot].generation;
    return slot;
}

void ObjectTable::Release(uint32_t slot) {
    auto& e = Entries();
    e[slot].ptr = nullptr;
    ++e[slot].generation;
    FreeList().push_back(slot);
}

// Slot 0 is subtracted too: with 4 entries and 1 free slot, 4 - 1 - 1 = 2 objects live.
size_t ObjectTable::LiveCount() { return Entries().size() - 1 - FreeList().size(); }

Object::Object() { m_Slot = ObjectTable::Acquire(this, m_Generation); }
Object::~Object() { ObjectTable::Release(m_Slot); }

}  // namespace sk
