/*
 * A key and its value, both held as text.
 */
#pragma once
#include <string>

namespace sk::game {

struct Kv {
    std::string Key;
    std::string Value;
};

}  // namespace sk::game
