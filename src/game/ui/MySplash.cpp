#include "game/ui/MySplash.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIElements.h"
#include "game/services/ComponentExt.h"

namespace sk::game {

void MySplash::Start() {
    Log::Info("1 >>>> {}", Time::time());
    ComponentExt::DelayRun(this, ShowSeconds, [this] {
        Log::Info("2 >>>> {}", Time::time());
        Ref<CanvasGroup> group = GetComponent<CanvasGroup>();
        Ref<GameObject> self(&gameObject());
        auto finish = [self] {
            if (GameObject* go = self.Get()) {
                go->SetActive(false);
                go->Destroy();
            }
        };
        if (!group) {
            finish();
            return;
        }
        DOFade([group] { return group ? group->Alpha : 0.0f; },
               [group](float a) {
                   if (CanvasGroup* g = group.Get()) g->Alpha = a;
               },
               0, FadeSeconds)
            .SetTarget(&gameObject())
            .OnComplete(finish);
    });
}

}  // namespace sk::game
