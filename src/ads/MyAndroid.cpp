/*
 * Builds each host request as call-like text and passes it through Call to the log.
 */
#include "ads/MyAndroid.h"

#include "platform/Log.h"

namespace sk::game {

void MyAndroid::Call(const std::string& method) { Log::Info("host call: {}", method); }
void MyAndroid::ShowBanner() { Call("showBanner"); }
// Type 2 with a true flag logs "host call: showDialogAd(2, true)".
void MyAndroid::ShowDialogAd(int type, bool flag) { Call("showDialogAd(" + std::to_string(type) + ", " + (flag ? "true" : "false") + ")"); }

}  // namespace sk::game
