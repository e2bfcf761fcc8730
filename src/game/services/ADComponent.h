#pragma once
// The single way the game asks for a rewarded video. Inside a host the
// request goes to it through the bridge; the reward comes only when the host
// answers that the video was watched to its end. A skipped or failed video
// brings no answer, so nothing is granted and no callback runs. Without a
// host every request succeeds at once.
#include <cstdint>
#include <string>

#include "game/services/ADResult.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class ADComponent : public Component {
public:
    // Every rewarded video is asked for under this reason, so a newer
    // request replaces an unanswered older one.
    static constexpr const char* VideoReason = "myVideoTag";
    static constexpr const char* VideoReportKey = "play_video";

    // Asks for one rewarded video; the outcome arrives through the close
    // callback with code 0: later from a host, before returning without one.
    // Always returns 0.
    int32_t PlayVideo(const ADResultCallbacks& callbacks);

    // Where the host's messages arrive; the video reason runs the pending
    // reward. Returns whether the message answered a pending request.
    static bool OnHostMessage(const std::string& text);

    const char* TypeName() const override { return "ADComponent"; }
    static void Reflect(FieldList<ADComponent>&) {}
};

}  // namespace sk::game
