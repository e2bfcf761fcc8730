/*
 * Lends the player an assistant once the base class calls Reward. The reward hides the display,
 * takes a free assistant id, announces it in an AdRewardEvent and leaves the rest to three delayed
 * tasks. With the default values these run after 1 s (ring full, boxes off), 5 s (boxes and
 * display back) and 60 s (assistant removed).
 */
#include "game/store/AdAssistantComponent.h"

#include <memory>

#include "engine/framework/EntityManager.h"
#include "engine/physics/BoxCollider.h"
#include "game/model/AdRewardEvent.h"
#include "game/model/Constant.h"
#include "game/services/GameEntry.h"
#include "game/services/TaskManager.h"

namespace sk::game {

Animator* AdAssistantComponent::DisplayAnimator() const {
    GameObject* figure = DefaultAssistant.Get();
    return figure ? figure->GetComponentInChildren<Animator>(true) : nullptr;
}

void AdAssistantComponent::Init() {
    WriteLabel(TimeLable.Get(), TimeLabelText(LabelKey, Duration));
}

void AdAssistantComponent::Start() {
    if (Animator* a = DisplayAnimator()) a->Play(IdleAnimation);
}

void AdAssistantComponent::OnDestroy() {
    // Stops the fixture's active tasks; one added since the last pass escapes Clean, which is why
    // the callbacks also check their Ref.
    if (GameEntry::TaskManager.Need()) GameEntry::TaskManager->Clean(this);
}

void AdAssistantComponent::SetBoxesEnabled(bool enabled) {
    for (BoxCollider* box : gameObject().GetComponents<BoxCollider>()) box->SetEnabled(enabled);
}

void AdAssistantComponent::Reward() {
    if (GameObject* figure = DefaultAssistant.Get()) figure->SetActive(false);
    ShowIcon(false);
    PlayParticle();
    int32_t id = Constant::GameData::GetAssistantId();
    // Every assistant id of the level is taken: nothing to grant until the level loads again.
    if (id == 0) return;
    m_AssistantId = id;
    Constant::GameData::MarkAssistantIdUsed(id);
    if (GameEntry::Event.Need()) {
        auto shown = std::make_shared<AdRewardEvent>();
        shown->Key = "Assistant";
        shown->AssistantId = id;
        shown->Duration = static_cast<float>(Duration);
        shown->Position = gameObject().transform().Position();
        GameEntry::Event->FireNow(this, shown);
    }
    TaskManager* tasks = GameEntry::TaskManager.Need();
    if (!tasks) return;
    Ref<AdAssistantComponent> self(this);
    // Must run later than the 1 s task below, which switches the boxes off; ResetInterval has to
    // stay above 1 for the boxes to end up enabled.
    tasks->AddDelayTask(
        [self] {
            AdAssistantComponent* f = self.Get();
            if (!f) return;
            f->SetBoxesEnabled(true);
            if (GameObject* figure = f->DefaultAssistant.Get()) figure->SetActive(true);
            f->ShowIcon(true);
            if (Animator* a = f->DisplayAnimator()) a->CrossFade(IdleAnimation, 0.1f);
        },
        this, ResetInterval);
    tasks->AddDelayTask(
        [self, id] {
            if (EntityManager* entities = GameEntry::Entity.Need())
                if (entities->HasEntity(id)) entities->HideEntity(id);
            // The display can return before the assistant's time is up, so a second reward may
            // already have stored a newer id; the older task must not clear that one.
            if (AdAssistantComponent* f = self.Get(); f && f->m_AssistantId == id) f->m_AssistantId = 0;
        },
        this, static_cast<float>(Duration));
    tasks->AddDelayTask(
        [self] {
            AdAssistantComponent* f = self.Get();
            if (!f) return;
            f->SetRing(FullRingAngle);
            f->SetBoxesEnabled(false);
        },
        this, 1.0f);
}

}  // namespace sk::game
