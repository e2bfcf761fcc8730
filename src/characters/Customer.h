#pragma once
// A customer figure: shops, queues, pays and leaves.
#include <memory>

#include "platform/EntityManager.h"
#include "world/EntityData.h"

namespace sk::game {

class Customer : public EntityLogic {
public:
    std::shared_ptr<CustomerData> Data;
    bool IsVip() const { return Data && Data->IsVip; }
    void OnShow(const UserData& userData) override;
    const char* TypeName() const override { return "Customer"; }
};

}  // namespace sk::game
