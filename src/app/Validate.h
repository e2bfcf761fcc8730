#pragma once
#include <string>
#include <vector>

namespace sk::game {

// Loads every content file under `dir` and returns every error found,
// including those of CheckLevelSet.
std::vector<std::string> ValidateContent(const std::string& dir);

// What a run needs to reach a level at all: a scene table whose row 1 names a
// scene file that builds without errors and holds a store world. Empty when
// the first level can load. The headless runner refuses a set that fails it.
std::vector<std::string> CheckLevelSet(const std::string& dir);

}  // namespace sk::game
