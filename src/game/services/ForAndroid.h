#pragma once
// The game's end of the host seam, alive from the first scene to the end of
// the run: it tells the host where to send its answers (this object's name
// and "OnAndroidMsg"), asks it to prepare adverts, passes the back key on
// and reports the application going to the background and coming back.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class ForAndroid : public Component {
public:
    static constexpr const char* MessageMethod = "OnAndroidMsg";
    static inline ForAndroid* instance = nullptr;

    // Scene-set debug aids: start with a purse of m_InitMoney, or with an
    // empty save.
    bool m_Debug = false;
    int64_t m_InitMoney = 0;
    bool m_ResetGameData = false;

    // A message from the host: the reason of a pending rewarded video runs
    // its reward once; anything else is ignored.
    void OnAndroidMsg(const std::string& msg);

    // The window's back key (Escape): handled in the next update.
    static void PressBackKey();
    // The application lost (true) or regained (false) the user.
    static void OnApplicationPause(bool paused);

    int BackPresses() const { return m_BackPresses; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "ForAndroid"; }
    static void Reflect(FieldList<ForAndroid>& f) {
        f("m_Debug", &ForAndroid::m_Debug)("m_InitMoney", &ForAndroid::m_InitMoney)(
            "m_ResetGameData", &ForAndroid::m_ResetGameData);
    }

    // Without a host the back key closes the top-most panel.
    static void CloseTopPanel();

private:
    int m_ListenToken = 0;
    int m_BackPresses = 0;
};

}  // namespace sk::game
