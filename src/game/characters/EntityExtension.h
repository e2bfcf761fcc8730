#pragma once
// Show helpers of every entity: the store's flying visuals (EntityShow) and
// the figures, customers and assistants.
#include <memory>

#include "game/store/EntityShow.h"

namespace sk::game {

class EntityExtension : public EntityShow {
public:
    static void ShowCustomer(EntityManager* entity, std::shared_ptr<CustomerData> data);
    static void ShowAssistant(EntityManager* entity, std::shared_ptr<AssistantData> data);
};

}  // namespace sk::game
