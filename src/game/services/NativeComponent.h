#pragma once
// Device services of the host: vibration and short notices. The game calls
// none of them; on the desktop they do nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class NativeComponent : public Component {
public:
    void Vibrate(int /*milliseconds*/) {}
    void Toast(const std::string& /*text*/) {}

    const char* TypeName() const override { return "NativeComponent"; }
    static void Reflect(FieldList<NativeComponent>&) {}
};

}  // namespace sk::game
