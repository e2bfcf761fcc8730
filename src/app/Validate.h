#pragma once
#include <string>
#include <vector>

namespace sk::game {

// Loads every content file under `dir` and returns every error found.
std::vector<std::string> ValidateContent(const std::string& dir);

}  // namespace sk::game
