/*
 * Runs one countdown bar from Init until the bar hides itself. Init picks the icon, takes a new
 * owner handle and does the first step; after that a task outside this class has to call
 * UpdateTimeLabel once a second under that handle. Reaching the end or being disabled cleans the
 * task off the scheduler.
 */
#include "game/ui/TimingBarComponent.h"

#include <fmt/format.h>

#include <random>

#include "game/services/Extensions.h"
#include "game/services/GameEntry.h"
#include "engine/core/GameObject.h"
#include "game/services/TaskManager.h"

namespace sk::game {

void TimingBarComponent::Reflect(FieldList<TimingBarComponent>& f) { f("TimeLabel", &TimingBarComponent::TimeLabel); }

void TimingBarComponent::Awake() {
    m_IconList.clear();
    for (const char* name : {"Assistant", "BalanceCar", "Storage"})
        if (Transform* t = transform().Find(name)) m_IconList.emplace_back(&t->gameObject());
    if (Transform* fill = transform().Find("Fill")) m_Fill = fill->gameObject().GetComponent<Image>();
}

std::string TimingBarComponent::NewGuid() {
    std::mt19937_64 rng{Extensions::FreshSeed()};
    uint64_t a = rng(), b = rng();
    // Version 4, variant 1.
    a = (a & 0xffffffffffff0fffULL) | 0x4000ULL;
    b = (b & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", a >> 32, (a >> 16) & 0xffff, a & 0xffff, b >> 48,
                       b & 0xffffffffffffULL);
}

std::string TimingBarComponent::FormatTime(int seconds) { return fmt::format("{}:{:02}", seconds / 60, seconds % 60); }

void TimingBarComponent::Init(const std::string& key, float duration) {
    Id = NewGuid();
    m_Owner = std::make_shared<std::string>(Id);
    // The icon objects are named after the boost keys, so a key that matches none hides them all.
    for (auto& icon : m_IconList)
        if (GameObject* go = icon.Get()) go->SetActive(go->name() == key);
    m_Tick = static_cast<int>(duration);
    m_Duration = duration;
    UpdateTimeLabel();
}

// Shows the tick before taking one off, so a duration of 3 shows 0:03, 0:02, 0:01 and 0:00 in four
// steps, the first from Init. The fill uses the lowered tick and is 1/3 on the first step. A tick
// below zero marks a finished countdown.
void TimingBarComponent::UpdateTimeLabel() {
    if (m_Tick < 0) return;
    if (Text* label = TimeLabel.Get()) label->Value = FormatTime(m_Tick);
    m_Tick -= 1;
    if (Image* fill = m_Fill.Get()) fill->FillAmount = m_Duration > 0 ? 1 - m_Tick / m_Duration : 1;
    if (m_Tick < 0) {
        StopTask();
        gameObject().SetActive(false);
    }
}

void TimingBarComponent::StopTask() {
    if (GameEntry::TaskManager.Need() && m_Owner) GameEntry::TaskManager->Clean(m_Owner.get());
}

void TimingBarComponent::OnDisable() { StopTask(); }

}  // namespace sk::game
