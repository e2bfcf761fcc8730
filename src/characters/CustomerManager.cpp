/*
 * Defines the manager's Update, whose body is empty, so calling it changes nothing.
 */
#include "characters/CustomerManager.h"

namespace sk::game {

void CustomerManager::Update() {}

}  // namespace sk::game
