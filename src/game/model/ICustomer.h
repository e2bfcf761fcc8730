#pragma once
// How the customer spawner sees a customer: whether it is a VIP, when it
// last appeared or left (wall-clock milliseconds) and whether it is in the
// store now.
#include <cstdint>

namespace sk::game {

class ICustomer {
public:
    virtual ~ICustomer() = default;
    virtual bool IsVip() const = 0;
    virtual void SetIsVip(bool vip) = 0;
    virtual int64_t GetHideTime() const = 0;
    virtual void SetHideTime(int64_t ms) = 0;
    virtual bool GetWorking() const = 0;
    virtual void SetWorking(bool working) = 0;
};

}  // namespace sk::game
