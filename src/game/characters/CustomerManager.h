#pragma once
// Decides when a customer walks in and whether it is a VIP. Paced by the
// wall clock (at least a second between two customers) and by frames (a try
// every tenth frame after that); a customer comes only while fewer customers
// are in the store than there are stocked shelves nobody has claimed.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace sk::game {

class Customer;
class ICustomer;

class CustomerManager {
public:
    CustomerManager();

    int32_t RefreshCustomerInterval = 10;  // frames between two spawn attempts
    int32_t VipCount = 0;                  // VIPs that may count against the VIP window at once
    std::vector<Ref<Customer>> CustomerEntities;     // in the store now, in order of appearance
    std::vector<Ref<Customer>> VipCustomerEntities;  // every object ever shown as a VIP
    int32_t VipRefreshInverval = 25;                 // seconds

    // The per-frame step, run by the store world.
    void Update();
    // One spawn attempt.
    void RefreshCumtomer();

    // Bookkeeping of the customers' show and hide.
    void OnCustomerShown(Customer* customer);
    void OnCustomerHidden(Customer* customer);

    int32_t Tick() const { return m_Tick; }
    int64_t LastRefreshTime() const { return m_LastRefreshTime; }

private:
    static int64_t Now();
    int64_t m_LastRefreshTime = 0;  // wall-clock milliseconds
    int32_t m_RefreshMinSeconds = 1;
    int32_t m_Tick = 0;
};

}  // namespace sk::game
