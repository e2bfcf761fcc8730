#pragma once
// A countdown bar of a timed boost on the money HUD: an icon for the boost,
// the remaining time as m:ss and a fill that grows as time runs out.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIElements.h"

namespace sk::game {

class TimingBarComponent : public sk::Component {
public:
    Ref<Text> TimeLabel;
    std::string Id;  // a new GUID at every Init

    // The owner handle of this bar's loop task on the scheduler; a new one
    // at every Init, so a finished countdown can never stop the next one.
    const void* Owner() const { return m_Owner.get(); }

    void Init(const std::string& key, float duration);
    // One step of the countdown (once at Init, then once a second).
    void UpdateTimeLabel();

    int Tick() const { return m_Tick; }
    float Duration() const { return m_Duration; }
    Image* Fill() const { return m_Fill.Get(); }
    const std::vector<Ref<GameObject>>& Icons() const { return m_IconList; }

    void Awake() override;
    void OnDisable() override;
    const char* TypeName() const override { return "TimingBarComponent"; }
    static void Reflect(FieldList<TimingBarComponent>& f);

    // The label text of `seconds` left: "1:30", "10:00", "0:05".
    static std::string FormatTime(int seconds);
    static std::string NewGuid();

private:
    void StopTask();
    std::vector<Ref<GameObject>> m_IconList;
    Ref<Image> m_Fill;
    int m_Tick = 0;
    float m_Duration = 0;
    std::shared_ptr<std::string> m_Owner;
};

}  // namespace sk::game
