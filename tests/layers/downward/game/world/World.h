#pragma once
// The store world places the fixture: an include that points down.
#include "game/store/Shelf.h"
