/*
 * Reads a JSON script of saved settings and timed steps, then plays the steps into the running
 * game. Load and Parse check the whole document up front, so that playback can rely on the ranges.
 * ApplySettings copies the settings into a store, and BeforeFrame, called once per frame, carries
 * out steps until one of them needs the frame to pass. Progress lives in m_Step and the
 * m_StepFrames, m_StepStart and m_StepWorld fields, which are reset together between steps. Locate
 * and ShownButton turn the names in a script into positions and buttons.
 */
#include "app/Script.h"

#include <fstream>

#include "app/GameApp.h"
#include "app/StateDump.h"
#include "engine/framework/SceneMessages.h"
#include "game/services/ForAndroid.h"
#include "game/store/AdComponentBase.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/services/GameEntry.h"
#include "engine/content/ContentLoader.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIElements.h"
#include "engine/framework/FormManager.h"
#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"
#include "game/world/ShoppingGame.h"

#include <cmath>
#include <limits>

namespace sk::game {

bool Script::Load(const std::string& path, std::string* error) {
    auto doc = ContentLoader::ReadJsonFile(path, error);
    return doc && Parse(*doc, path, error);
}

// Stops at the first problem and reports it with the script name and a JSON path such as
// "$.steps[2].frames". Settings and steps are stored as they are read, so after a false return the
// members may be partly filled and the script must not be run.
bool Script::Parse(const nlohmann::json& doc, const std::string& name, std::string* error) {
    m_Name = name;
    auto fail = [&](const std::string& where, const std::string& what) {
        if (error) *error = name + ": " + where + ": " + what;
        return false;
    };
    if (!doc.is_object()) return fail("$", "expected {\"settings\": {...}, \"steps\": [...]}");
    // Unknown members are errors, so that a misspelt "step" is reported under its own name.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "settings" && it.key() != "steps") return fail("$." + it.key(), "unknown member");
    if (doc.contains("settings")) {
        if (!doc["settings"].is_object()) return fail("$.settings", "expected an object of saved keys");
        m_Settings = doc["settings"];
        for (auto it = m_Settings.begin(); it != m_Settings.end(); ++it) {
            const auto& v = it.value();
            // Whole numbers are saved as 32-bit ints: a larger one would be cut short.
            if (v.is_number_integer() &&
                (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                                        : v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                              v.get<int64_t>() > std::numeric_limits<int32_t>::max()))
                return fail("$.settings." + it.key(), "expected a whole number that fits in 32 bits");
            // ApplySettings stores fractions as float, and a larger double such as 1e300 has no
            // finite float value.
            if (v.is_number_float() && std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
                return fail("$.settings." + it.key(), "expected a number within the range of a float");
        }
    }
    if (!doc.contains("steps") || !doc["steps"].is_array()) return fail("$.steps", "expected an array of steps");
    m_Steps.clear();
    const auto& steps = doc["steps"];
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string at = "$.steps[" + std::to_string(i) + "]";
        const auto& s = steps[i];
        if (!s.is_object()) return fail(at, "expected a step object");
        Step st{};
        // The first matching key decides the kind, in the order of the tests below: a step with
        // both "joystick" and "dump" is a joystick step and its dump is ignored. Members that a
        // kind does not use are not reported.
        try {
            if (s.contains("joystick")) {
                const auto& v = s["joystick"];
                if (!v.is_array() || v.size() != 2) return fail(at + ".joystick", "expected [dx, dy]");
                st.kind = Step::Kind::Joystick;
                // The components are checked as doubles, before they are narrowed to float. Each
                // may run from -1 to 1 on its own, so [1, 1] is valid; its length does not matter
                // because playback normalizes the direction.
                for (size_t k = 0; k < 2; ++k)
                    if (!v[k].is_number() || !std::isfinite(v[k].get<double>()) || std::fabs(v[k].get<double>()) > 1)
                        return fail(at + ".joystick[" + std::to_string(k) + "]", "expected a number from -1 to 1");
                st.stick = {v[0].get<float>(), v[1].get<float>()};
                st.deflection = s.value("deflection", 1.0f);
                st.frames = s.value("frames", int64_t{1});
                // Written as a negated range so that a NaN, for which every comparison is false,
                // is refused too. Zero is excluded as well: standing still is what release or
                // wait_frames is for.
                if (!(st.deflection > 0 && st.deflection <= 1)) return fail(at + ".deflection", "expected a number in (0, 1]");
                if (st.frames < 1 || st.frames > kMaxScriptFrames)
                    return fail(at + ".frames", "expected a whole number from 1 to " + std::to_string(kMaxScriptFrames));
            } else if (s.contains("release")) {
                // Only the presence of the key counts here, so {"release": false} releases as
                // well. The same holds for "back_key".
                st.kind = Step::Kind::Release;
            } else if (s.contains("walk_to")) {
                st.kind = Step::Kind::WalkTo;
                st.target = s["walk_to"].get<std::string>();
                st.within = s.value("within", 1.0f);
                st.timeout = s.value("timeout", 30.0f);
                if (!(std::isfinite(st.within) && st.within > 0 && st.within <= 1000))
                    return fail(at + ".within", "expected a distance in metres above 0, at most 1000");
                if (!(std::isfinite(st.timeout) && st.timeout > 0 && st.timeout <= 1e6f))
                    return fail(at + ".timeout", "expected seconds above 0, at most 1000000");
            } else if (s.contains("wait_frames")) {
                st.kind = Step::Kind::Wait;
                st.frames = s["wait_frames"].get<int64_t>();
                // Zero is allowed here, unlike for a joystick step: such a wait ends in the call
                // that reaches it and uses no frame.
                if (st.frames < 0 || st.frames > kMaxScriptFrames)
                    return fail(at + ".wait_frames",
                                "expected a whole number from 0 to " + std::to_string(kMaxScriptFrames));
            } else if (s.contains("host_message")) {
                st.kind = Step::Kind::HostMessage;
                st.file = s["host_message"].get<std::string>();
            } else if (s.contains("back_key")) {
                st.kind = Step::Kind::BackKey;
            } else if (s.contains("press")) {
                st.kind = Step::Kind::Press;
                st.target = s["press"].get<std::string>();
                st.timeout = s.value("timeout", 10.0f);
                // ShownButton splits the text at its first slash and relies on there being one.
                if (st.target.find('/') == std::string::npos)
                    return fail(at + ".press", "expected FORM/PATH/TO/BUTTON, a button inside an open panel");
                if (!(std::isfinite(st.timeout) && st.timeout > 0 && st.timeout <= 1e6f))
                    return fail(at + ".timeout", "expected seconds above 0, at most 1000000");
            } else if (s.contains("dump")) {
                st.kind = Step::Kind::Dump;
                st.file = s["dump"].get<std::string>();
            } else {
                return fail(at, "expected one of joystick, release, walk_to, wait_frames, dump, host_message, back_key, press");
            }
        } catch (const nlohmann::json::exception& e) {
            return fail(at, std::string("a value has the wrong type: ") + e.what());
        }
        m_Steps.push_back(st);
    }
    return true;
}

// The way a number is written chooses the saved type: 3 becomes an int and 3.0 a float, so a
// setting the game reads as a float needs its decimal point. The narrowing to 32 bits loses
// nothing because Parse has checked the range. Arrays, objects and null are stored as JSON.
void Script::ApplySettings(SettingsStore& store) const {
    for (auto it = m_Settings.begin(); it != m_Settings.end(); ++it) {
        const auto& v = it.value();
        if (v.is_boolean()) store.SetBool(it.key(), v.get<bool>());
        else if (v.is_number_integer()) store.SetInt(it.key(), v.get<int32_t>());
        else if (v.is_number_float()) store.SetFloat(it.key(), v.get<float>());
        else if (v.is_string()) store.SetString(it.key(), v.get<std::string>());
        else store.SetJson(it.key(), v);
    }
}

// The button at FORM/PATH of an open panel (FORM is the panel's own object),
// if it is shown.
static Button* ShownButton(const std::string& path) {
    if (!GameEntry::UI) return nullptr;
    const size_t slash = path.find('/');
    for (FormLogic* form : GameEntry::UI->GetAllLoadedUIForms()) {
        // "Shop/Panel/Buy" looks for a form whose object is named "Shop" and then for "Panel/Buy"
        // below it. Only the first slash separates the two. When a form has no usable button at
        // the path, the search goes on, since another open form may have the same name.
        if (!form || form->gameObject().name() != path.substr(0, slash)) continue;
        Transform* t = form->transform().Find(path.substr(slash + 1));
        Button* b = t ? t->gameObject().GetComponent<Button>() : nullptr;
        // All three conditions are needed: a button that is disabled or sits under a hidden parent
        // counts as not shown, which keeps the press step waiting.
        if (b && b->Interactable && b->gameObject().ActiveInHierarchy()) return b;
    }
    return nullptr;
}

static GameObject* ActivityObject(ShoppingGame* g, const std::string& type) {
    const ActivityConfig* a = g->FindActivity(type);
    return a ? a->TargetObject.Get() : nullptr;
}

// Turns a target name into a world position, or nothing when there is no world or no such object.
// The fixed names and the prefixes are tried first; any other text is taken as an object path. An
// object in a scene whose path equals one of the fixed names therefore cannot be reached by it.
std::optional<Vector3> Script::Locate(const std::string& target) {
    ShoppingGame* g = GameEntry::ShoppingGame;
    if (!g) return std::nullopt;
    auto pos = [](GameObject* go) -> std::optional<Vector3> {
        if (!go) return std::nullopt;
        return go->transform().Position();
    };
    // atoi gives 0 when no number follows the prefix, which the shelf and ad branches refuse
    // because their numbers start at 1.
    auto idOf = [&](const std::string& prefix) { return std::atoi(target.c_str() + prefix.size()); };
    if (target == "storage") return g->Storage ? std::optional(g->Storage->OperatePosition) : std::nullopt;
    if (target == "checkstand") return g->Checkstand ? std::optional(g->Checkstand->OperatePosition) : std::nullopt;
    if (target == "desk_pile") return pos(g->MoneyPileOnDesk.Get());
    if (target == "upgrade_zone") return pos(ActivityObject(g, "Upgrade"));
    if (target == "vip_zone") return pos(ActivityObject(g, "VipUpgrade"));
    if (target == "exit") return g->ChangeLevelComponent ? pos(&g->ChangeLevelComponent->gameObject()) : std::nullopt;
    if (target.rfind("shelf:", 0) == 0) {
        // Shelves are counted from 1: "shelf:1" is Shelfs[0], and with four shelves "shelf:5"
        // yields nothing.
        int n = idOf("shelf:");
        if (n < 1 || n > static_cast<int>(g->Shelfs.size())) return std::nullopt;
        ShelfComponent* s = g->Shelfs[static_cast<size_t>(n - 1)].Get();
        return s ? std::optional(s->OperatePosition) : std::nullopt;
    }
    if (target.rfind("unlock:", 0) == 0) {
        int id = idOf("unlock:");
        // The number is the function's configured Id, not a position in the list, so the entries
        // are searched for it.
        for (const ActivityConfig* a : g->LockedFunctions())
            if (a->HasLockedFunctionConfig && a->LockedFunctionConfig.Id == id) return pos(a->TargetObject.Get());
        return std::nullopt;
    }
    if (target.rfind("vending:", 0) == 0) {
        int id = idOf("vending:");
        // Uses the same ids as "unlock:", but follows the entry to the object it unlocks and leads
        // to that machine's money pile instead of the machine. An entry whose target has no
        // vending machine is passed over.
        for (const ActivityConfig* a : g->LockedFunctions())
            if (a->HasLockedFunctionConfig && a->LockedFunctionConfig.Id == id)
                if (GameObject* m = a->LockedFunctionConfig.TargetObject.Get())
                    if (auto* vm = m->GetComponent<VendingMachineComponent>()) return pos(vm->MoneyPile.Get());
        return std::nullopt;
    }
    if (target.rfind("ad:", 0) == 0) {
        int n = idOf("ad:");
        auto ads = LevelAdFixtures();
        // Counted from 1, in the order LevelAdFixtures returns them.
        if (n < 1 || n > static_cast<int>(ads.size())) return std::nullopt;
        GameObject& fixture = ads[static_cast<size_t>(n - 1)]->gameObject();
        // A fixture that is also a storage is walked to where goods are taken.
        if (auto* st = fixture.GetComponent<StorageComponent>()) return st->OperatePosition;
        return pos(&fixture);
    }
    // The scenes are searched in order and the first object with this path wins.
    for (Scene* s : Engine::Get().Scenes())
        if (GameObject* go = s->FindByPath(target)) return pos(go);
    return std::nullopt;
}

// A step that is finished continues the loop, so the next one starts in the same call; a step that
// needs time returns and is met again on the next call. Several instant steps, such as release,
// back_key and dump, can therefore all run before a single frame.
void Script::BeforeFrame(GameApp& app, int64_t frame, const std::vector<std::string>& warnings) {
    Joystick& stick = Joystick::Get();
    while (!Done()) {
        Step& st = m_Steps[m_Step];
        // Every way out of a step must go through here. A start time or frame count left over from
        // one step would cut the next one short; -1 marks a step whose clock has not started.
        auto next = [&] {
            ++m_Step;
            m_StepFrames = 0;
            m_StepStart = -1;
            m_StepWorld.Reset();
        };
        switch (st.kind) {
            case Step::Kind::Joystick:
                // With frames = 3 the stick is held on three calls. The fourth finds 3 >= 3 and
                // goes straight on to the next step. Nothing is released at that point; this is
                // left to a release step.
                if (m_StepFrames >= st.frames) {
                    next();
                    continue;
                }
                // Only the direction of the pair counts, and the strength comes from deflection:
                // [0.5, 0] with the default deflection of 1 pushes the stick all the way.
                stick.Hold(st.stick.Normalized() * st.deflection);
                ++m_StepFrames;
                return;
            case Step::Kind::Release:
                stick.Release();
                next();
                continue;
            case Step::Kind::Wait:
                if (m_StepFrames >= st.frames) {
                    next();
                    continue;
                }
                ++m_StepFrames;
                return;
            case Step::Kind::HostMessage:
                // As the host sends it: to the receiver it was told about, delivered next frame.
                if (ForAndroid* receiver = ForAndroid::instance)
                    SceneMessages::Get().Post(receiver->gameObject().name(), ForAndroid::MessageMethod, st.file);
                else
                    Log::Warning("script {}: no host receiver for the message '{}'", m_Name, st.file);
                next();
                continue;
            case Step::Kind::BackKey:
                ForAndroid::PressBackKey();
                next();
                continue;
            case Step::Kind::Press: {
                // Taps a button of an open panel once it is shown, as a finger would.
                Button* button = ShownButton(st.target);
                // The timeout runs on the engine clock from the first call that reaches the step,
                // not on a count of frames.
                double now = app.engine().clock().Time();
                if (m_StepStart < 0) m_StepStart = now;
                if (button) {
                    button->Click();
                    next();
                    continue;
                }
                // Tested only after the button was looked for, so one that appears on the last
                // frame is still pressed. A timeout logs a warning and lets the script go on.
                if (now - m_StepStart > st.timeout) {
                    Log::Warning("script {}: no shown button '{}' to press", m_Name, st.target);
                    next();
                    continue;
                }
                return;
            }
            case Step::Kind::Dump: {
                // Opening the file discards what an earlier dump wrote there. If the step before
                // ended in this same call, no frame has passed since, so a wait_frames step is
                // needed between them to see effects that take a frame.
                std::ofstream out(st.file);
                if (out) out << MakeStateDump(app, frame, warnings).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
                else Log::Warning("script {}: cannot write the dump {}", m_Name, st.file);
                next();
                continue;
            }
            case Step::Kind::WalkTo: {
                ShoppingGame* g = GameEntry::ShoppingGame;
                GameObject* player = g ? g->MainCharacterObject.Get() : nullptr;
                if (!player) return;  // the level is not there yet
                // Looked up again on every frame, so a target that moves is followed.
                auto target = Locate(st.target);
                if (!target) {
                    Log::Warning("script {}: walk_to target '{}' is not in this level", m_Name, st.target);
                    next();
                    continue;
                }
                double now = app.engine().clock().Time();
                // The clock starts, and the world is remembered, on the first frame that has both
                // a player and a target. Time spent waiting for the level to load does not count
                // against the timeout.
                if (m_StepStart < 0) {
                    m_StepStart = now;
                    m_StepWorld = g;
                } else if (m_StepWorld.Get() != g) {
                    // The walk led out of the level (an exit): it has arrived.
                    stick.Release();
                    next();
                    continue;
                }
                Vector3 d = *target - player->transform().Position();
                // Distance is measured on the ground only; otherwise a target placed higher than
                // the player might never come within reach.
                d.y = 0;
                if (d.Magnitude() <= st.within) {
                    stick.Release();
                    next();
                    continue;
                }
                // Checked after arrival, so reaching the goal on the last frame still counts. The
                // stick is released here because this step was the one holding it.
                if (now - m_StepStart > st.timeout) {
                    Log::Warning("script {}: walk_to '{}' timed out {:.1f} m away", m_Name, st.target, d.Magnitude());
                    stick.Release();
                    next();
                    continue;
                }
                // Pad x is world x, pad y is world z; ease off near the goal like a person would.
                float deflection = std::min(1.0f, std::max(0.3f, d.Magnitude() / 2.0f));
                // From 2 m away or more the push is full; at 1.2 m it is 0.6. The floor of 0.3
                // keeps the player moving in the last stretch, and comes into play only when
                // "within" is below 0.6 m, as the walk has otherwise ended before that.
                stick.Hold(Vector2{d.x, d.z}.Normalized() * deflection);
                return;
            }
        }
    }
}

}  // namespace sk::game
