#pragma once
#include <string>

namespace sk::game {

// shopkeeper save show | export FILE | import FILE | reset
int RunSaveCommand(const std::string& savePath, const std::string& action, const std::string& file);

}  // namespace sk::game
