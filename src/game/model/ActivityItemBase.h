#pragma once

namespace sk::game {

// Common base of the activity and upgrade sub-records that a level designer fills.
struct ActivityItemBase {};

}  // namespace sk::game
