#pragma once
// What the store's navigation mesh is baked from: boxes of objects named
// "Floor..." are the walkable floor; the player (named or tagged "Player")
// and pooled entities (customers, money, goods) are moving things, not
// part of the level's shape.
#include "engine/nav/NavMesh.h"

namespace sk::game {

NavBakeFilter StoreNavFilter();

// How far from fixtures the walkable floor ends: the figures are some 0.35 m
// wide from their middle and lean as they walk, so the floor stops half a
// metre short of every desk, shelf, crate and machine.
NavBuildSettings StoreNavSettings();

}  // namespace sk::game
