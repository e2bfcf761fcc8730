#pragma once
// Spawns customers while stocked shelves are free.
#include <cstdint>

namespace sk::game {

class CustomerManager {
public:
    int32_t VipCount = 0;  // VIP customers allowed at once
    void Update();
};

}  // namespace sk::game
