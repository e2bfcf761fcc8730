/*
 * Requests the customer and assistant figures through the shared Show helper.
 */
#include "game/characters/EntityExtension.h"

#include "game/characters/Assistant.h"
#include "game/characters/Customer.h"

namespace sk::game {

void EntityExtension::ShowCustomer(EntityManager* e, std::shared_ptr<CustomerData> d) {
    Show<Customer>(e, d, "Customer", "Customer");
}

void EntityExtension::ShowAssistant(EntityManager* e, std::shared_ptr<AssistantData> d) {
    if (d) {
        // An assistant already shown or still loading is not requested twice; the id is marked
        // used only past this check.
        if (e && (e->HasEntity(d->Id()) || e->IsLoadingEntity(d->Id()))) return;
        Constant::GameData::MarkAssistantIdUsed(d->Id());
    }
    Show<Assistant>(e, d, "Assistant", "Assistant");
}

}  // namespace sk::game
