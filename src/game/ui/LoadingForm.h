#pragma once
// The loading screen that covers a level change. Its bar moves by a fixed
// step each frame rather than with the real load, so even a fast load shows
// the screen for a moment; the form closes once the bar is nearly full and
// a scene has finished loading.
#include "engine/ui/UIElements.h"
#include "game/ui/GuiForm.h"

namespace sk::game {

class LoadingForm : public GuiForm {
public:
    static constexpr float FillStep = 0.01f;
    // The bar stops advancing here and waits for the load.
    static constexpr float FillLimit = 0.95f;

    Ref<Image> Progressbar;  // a filled image

    // How far the bar is; kept here too so a form without its bar image
    // still waits as long.
    float Fill() const { return m_Fill; }
    bool LoadCompleted() const { return m_LoadCompleted; }
    // True once the form has asked to close (its fade-out is running).
    bool Closing() const { return m_Closing; }

    void Awake() override;
    void OnDestroy() override;
    void OnInit(const UserData& userData) override;
    void OnOpen(const UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    const char* TypeName() const override { return "LoadingForm"; }
    static void Reflect(FieldList<LoadingForm>& f) { f("Progressbar", &LoadingForm::Progressbar); }

private:
    bool m_LoadCompleted = false;
    bool m_Closing = false;
    float m_Fill = 0;
    int m_Subscription = 0;
};

}  // namespace sk::game
