#pragma once
// A splash overlay with a progress bar: simulated progress that creeps
// towards full, real progress that adds up, and a short dismiss animation.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIElements.h"

namespace sk::game {

class SplashView : public sk::Component {
public:
    static inline SplashView* instance = nullptr;

    Ref<CanvasGroup> mainGroup;
    Ref<GameObject> progress;
    Ref<Image> progressBar;
    bool simulate = false;
    float simulateSpeed = 0.1f;
    float maxSimuProgressValue = 0.99999f;
    float SimuProgressValue = 0;
    float RealProgressValue = 0;
    float progressValueToShow = 0;

    void StartSimulate() { simulate = true; }
    void PauseSimulate() { simulate = false; }
    void AddSimuProgress(float value);
    void SetRealProgress(float value);
    void DestroySelf();
    void DestroySelfByAnim();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "SplashView"; }
    static void Reflect(FieldList<SplashView>& f);

private:
    void Refresh();
};

}  // namespace sk::game
