#pragma once
// A hired shop assistant who restocks shelves by itself.
#include <memory>

#include "platform/EntityManager.h"
#include "world/EntityData.h"

namespace sk::game {

class Assistant : public EntityLogic {
public:
    std::shared_ptr<AssistantData> Data;
    void OnShow(const UserData& userData) override;
    const char* TypeName() const override { return "Assistant"; }
};

}  // namespace sk::game
