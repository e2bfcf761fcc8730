#pragma once
// The level of the store that is open, for the records that pick a model per
// level. The store world opens it when it wakes and closes it when it goes;
// with no store open (or once its owner is gone) it reads 1.
#include <cstdint>

#include "engine/core/Component.h"

namespace sk::game {

class StoreLevel {
public:
    static int32_t Current() { return s_Owner && s_Level ? *s_Level : 1; }
    // `level` is read live: it belongs to `owner` and lives as long as it.
    static void Open(Component& owner, const int32_t& level) {
        s_Owner = &owner;
        s_Level = &level;
    }
    static void Close(const Component& owner) {
        if (s_Owner.Get() != &owner) return;
        s_Owner = nullptr;
        s_Level = nullptr;
    }

private:
    static inline Ref<Component> s_Owner;
    static inline const int32_t* s_Level = nullptr;
};

}  // namespace sk::game
