#pragma once
// A store fixture that reaches up into the store world: the layer check refuses it.
#include "game/world/World.h"
