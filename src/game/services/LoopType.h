#pragma once
// The kind of a scheduled task. There is deliberately no zero value: a
// default-constructed or unknown kind schedules nothing.
namespace sk::game {

enum class LoopType : int {
    Loop = 1,
    Delay = 2,
};

}  // namespace sk::game
