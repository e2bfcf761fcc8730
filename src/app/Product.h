#pragma once
// The product's name where the system needs one: the save folder.
namespace sk::game {

inline constexpr const char* kProductName = "shopkeeper";

}  // namespace sk::game
