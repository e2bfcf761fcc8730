#pragma once
// What the store's navigation mesh is baked from: boxes of objects named
// "Floor..." are the walkable floor; the player (named or tagged "Player")
// and pooled entities (customers, money, goods) are moving things, not
// part of the level's shape.
#include "engine/nav/NavMesh.h"

namespace sk::game {

NavBakeFilter StoreNavFilter();

}  // namespace sk::game
