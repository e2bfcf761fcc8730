/*
 * Carries version values with built-in defaults and a ready flag; InitBuildInfo raises the flag
 * without touching the versions, and nothing here lowers it again.
 */
#pragma once
// Build information of the game.
#include <string>

#include "engine/core/Component.h"

namespace sk {

class BuiltinDataComponent : public Component {
public:
    std::string GameVersion = "1.0.0";
    int InternalGameVersion = 1;
    void InitBuildInfo() { m_BuildInfoReady = true; }
    bool BuildInfoReady() const { return m_BuildInfoReady; }
    const char* TypeName() const override { return "BuiltinDataComponent"; }

private:
    bool m_BuildInfoReady = false;
};

}  // namespace sk
