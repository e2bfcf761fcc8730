#pragma once
// Scripted play for headless runs: a JSON file with an optional "settings"
// object applied to the save before start-up, and "steps" run one after
// another, each driving the on-screen joystick the way a person would:
//   {"joystick": [dx, dy], "deflection": d, "frames": n}   hold the stick
//   {"release": true}                                       let go
//   {"walk_to": TARGET, "within": r, "timeout": s}          steer to TARGET
//   {"wait_frames": n}                                      do nothing
//   {"dump": FILE}                                          write the state
//   {"press": "FORM/PATH", "timeout": s}                    tap a shown button of an open panel
// TARGET is a scene object path or one of "storage", "checkstand",
// "desk_pile", "shelf:N" (N-th of the shelves, from 1), "unlock:ID",
// "vending:ID", "upgrade_zone", "vip_zone", "exit".
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace sk {
class SettingsStore;
}

namespace sk::game {

class GameApp;
class ShoppingGame;

// The longest any one step may hold or wait.
inline constexpr int64_t kMaxScriptFrames = 1000000000;

class Script {
public:
    bool Load(const std::string& path, std::string* error);
    bool Parse(const nlohmann::json& doc, const std::string& name, std::string* error);
    void ApplySettings(SettingsStore& store) const;
    // Runs the script's part of one frame, before the frame is stepped.
    void BeforeFrame(GameApp& app, int64_t frame, const std::vector<std::string>& warnings);
    bool Done() const { return m_Step >= m_Steps.size(); }
    size_t StepIndex() const { return m_Step; }

    // Where a target stands in the current level, if it can be found.
    static std::optional<Vector3> Locate(const std::string& target);

private:
    struct Step {
        enum class Kind { Joystick, Release, WalkTo, Wait, Dump, HostMessage, BackKey, Press } kind;
        Vector2 stick{};
        float deflection = 1;
        int64_t frames = 0;
        std::string target;
        float within = 1;
        float timeout = 30;
        std::string file;
    };
    std::string m_Name;
    nlohmann::json m_Settings = nlohmann::json::object();
    std::vector<Step> m_Steps;
    size_t m_Step = 0;
    int64_t m_StepFrames = 0;
    double m_StepStart = -1;
    Ref<ShoppingGame> m_StepWorld;  // the level a walk began in
};

}  // namespace sk::game
