/*
 * Reads the system's calendar clock, cut to whole milliseconds since its epoch.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace sk {

int64_t SystemWallClock::NowMilliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace sk
