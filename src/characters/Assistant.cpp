/*
 * Keeps the data passed on show and, if there is any, places the assistant from it.
 */
#include "characters/Assistant.h"

#include "fixtures/FlyingEntities.h"

namespace sk::game {

void Assistant::OnShow(const UserData& u) {
    Data = DataAs<AssistantData>(u);
    if (Data) PlaceFromData(*this, *Data);
}

}  // namespace sk::game
