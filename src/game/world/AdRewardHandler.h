#pragma once
// The part of an advert fixture's reward that belongs to the store around
// it: the temporary assistant shown as a working assistant, the player put
// on the balance car.
namespace sk {
class EventBus;
}

namespace sk::game {

// Subscribes for the run; returns the subscription token.
int SubscribeAdRewards(EventBus& events);

}  // namespace sk::game
