#pragma once
// The store world.
