#pragma once
// Serial ids of shown entities: -1, -2, -3, ... never reused while the
// program runs (tests start over with Reset).
#include <cstdint>

namespace sk::game {

struct EntitySerial {
    static int32_t Next() { return --s_Last; }
    static void Reset() { s_Last = 0; }

private:
    static inline int32_t s_Last = 0;
};

}  // namespace sk::game
