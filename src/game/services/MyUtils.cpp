/*
 * Asks the host set at that moment, so answers follow SetHost.
 */
#include "game/services/MyUtils.h"

#include "game/services/IAndroidHost.h"
#include "game/services/MyAndroid.h"

namespace sk::game {

bool MyUtils::IsAndroid() { return MyAndroid::Host().IsAndroid(); }

}  // namespace sk::game
