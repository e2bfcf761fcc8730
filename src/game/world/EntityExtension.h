#pragma once
// Show helpers: each builds the entity's asset from the entity table row of
// its record's type id and shows it with its logic type and group.
#include <memory>

#include "game/model/EntityData.h"

namespace sk {
class EntityManager;
class EntityLogic;
}  // namespace sk

namespace sk::game {

struct DREntity;

class EntityExtension {
public:
    static void ShowCustomer(EntityManager* entity, std::shared_ptr<CustomerData> data);
    static void ShowAssistant(EntityManager* entity, std::shared_ptr<AssistantData> data);
    static void ShowPackage(EntityManager* entity, std::shared_ptr<PackageEntityData> data);
    static void ShowMoney(EntityManager* entity, std::shared_ptr<MoneyData> data);
    static void ShowTips(EntityManager* entity, std::shared_ptr<TipsData> data);
    static void ShowVipLabel(EntityManager* entity, std::shared_ptr<VipLabelData> data);
    static void HideEntity(EntityManager* entity, EntityLogic* logic);
    // -1, -2, -3, ... never reused while the program runs.
    static int32_t GenerateSerialId(EntityManager* /*entity*/) { return --s_SerialId; }
    static void ResetSerialId() { s_SerialId = 0; }

private:
    static inline int32_t s_SerialId = 0;
};

}  // namespace sk::game
