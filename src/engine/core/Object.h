#pragma once
// Every scene object and component is an Object with a slot in one table.
// A Ref<T> keeps the slot index and the generation it saw; once the object is
// destroyed the slot's generation moves on and the Ref reads as null, so a
// reference that outlives its target can never dangle.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace sk {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t SlotIndex() const { return m_Slot; }
    uint32_t SlotGeneration() const { return m_Generation; }
    // True from creation until a Destroy request; the memory lives on until
    // the end of the frame.
    bool IsAlive() const { return !m_DestroyRequested; }
    // Engine use: marks the object as going away at the end of the frame.
    void MarkDestroyRequested() { m_DestroyRequested = true; }

protected:
    bool m_DestroyRequested = false;

private:
    uint32_t m_Slot;
    uint32_t m_Generation;
};

// The slot table. Index 0 is never used, so a default Ref is null.
class ObjectTable {
public:
    static uint32_t Acquire(Object* o, uint32_t& generation);
    static void Release(uint32_t slot);
    // Every Ref read comes here, so it is inline and reads the table through
    // a kept pointer and size (set whenever the table grows) rather than
    // through the table's accessor.
    static Object* Lookup(uint32_t slot, uint32_t generation) {
        if (slot == 0 || slot >= s_Size) return nullptr;
        const Entry& en = s_Data[slot];
        return en.generation == generation ? en.ptr : nullptr;
    }
    static size_t LiveCount();

private:
    struct Entry {
        Object* ptr = nullptr;
        uint32_t generation = 1;
    };
    // Zero until the first object is made (constant-initialised, so safe
    // for objects made during static start-up).
    static inline Entry* s_Data = nullptr;
    static inline uint32_t s_Size = 0;
    static std::vector<Entry>& Entries();
    static std::vector<uint32_t>& FreeList();
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            m_Slot = p->SlotIndex();
            m_Generation = p->SlotGeneration();
        }
    }
    // Only where a U* converts to a T* (up the class tree); RefCast goes down.
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}

    // Null once the target was destroyed (at the end of the frame of its
    // Destroy request) or was never set.
    T* Get() const { return static_cast<T*>(ObjectTable::Lookup(m_Slot, m_Generation)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { m_Slot = 0; m_Generation = 0; }

private:
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
};

// The checked downcast: null when the target is gone or is no T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace sk
