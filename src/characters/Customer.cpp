/*
 * On show, keeps the customer's data and, if there is any, places the figure from it.
 */
#include "characters/Customer.h"

#include "fixtures/FlyingEntities.h"

namespace sk::game {

void Customer::OnShow(const UserData& u) {
    Data = DataAs<CustomerData>(u);
    if (Data) PlaceFromData(*this, *Data);
}

}  // namespace sk::game
