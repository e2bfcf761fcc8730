#pragma once
// The base of every form of the game: its own canvas placed by the depth
// rule, a fade-in on open and on resume, a fade-out before close, localised
// label texts with the language's font material, the UI-sound shortcut and
// the fonts all forms share.
#include <string>
#include <vector>

#include "engine/framework/FormManager.h"
#include "engine/core/Routine.h"
#include "engine/ui/UIElements.h"

namespace sk::game {

// A font as labels use it: the font and the material its glyphs are drawn with.
struct FontAsset {
    std::string Name;
    std::string MaterialName;
};
// A font without a material of its own.
struct PlainFont {
    std::string Name;
};
struct FontMaterial {
    std::string Name;
};

class GuiForm : public FormLogic {
public:
    static constexpr int DepthFactor = 100;
    static constexpr float FadeTime = 0.3f;
    static constexpr int GroupDepthFactor = 10000;

    // The sorting order the form's canvas was authored with.
    int OriginalDepth() const { return m_OriginalDepth; }
    // The current sorting order of the form's canvas.
    int Depth() const;

    void Close() { Close(false); }
    // Stops the form's routines (a running fade-in is cut where it is); at
    // once with `ignoreFade`, else after a fade-out of FadeTime.
    void Close(bool ignoreFade);
    void PlayUISound(int uiSoundId);

    Canvas* CachedCanvas() const { return m_CachedCanvas.Get(); }
    CanvasGroup* FormCanvasGroup() const { return m_CanvasGroup.Get(); }
    float Alpha() const;

    // Shared fonts; a setter given none logs an error and keeps the old value.
    static const FontAsset* MainFontAsset();
    static void SetMainFont(const FontAsset* font);
    static const PlainFont* MainFont();
    static void SetMainFont(const PlainFont* font);
    static const FontMaterial* EnglishFontMaterial();
    static void SetEnglishFontMaterial(const FontMaterial* material);
    static const FontAsset* EnglishNumberFont();
    static void SetEnglishNumberFont(const FontAsset* font);
    static const FontMaterial* EnglishNumberFontMaterial();
    static void SetEnglishNumberFontMaterial(const FontMaterial* material);
    // Empties every shared font (between runs in one process).
    static void ResetSharedFonts();
    // Hands the game's own fonts to the setters (the preload step's job).
    static void LoadSharedFonts();

    void OnInit(const UserData& userData) override;
    void OnOpen(const UserData& userData) override;
    void OnClose(bool isShutdown, const UserData& userData) override;
    void OnPause() override;
    void OnResume() override;
    void OnCover() override;
    void OnReveal() override;
    void OnRefocus(const UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;
    void OnRecycle() override;

protected:
    // The linear opacity routine: from the current alpha to `target` in
    // `duration` seconds of game time, one step a frame.
    Routine FadeRoutine(float target, float duration);
    Routine CloseCo(float duration);

    Ref<Canvas> m_CachedCanvas;
    Ref<CanvasGroup> m_CanvasGroup;
    std::vector<Canvas*> m_CachedCanvasContainer;

private:
    void FadeIn();
    int m_OriginalDepth = 0;
};

// The linear opacity routine: from the group's alpha when it begins to
// `target` over `duration` seconds of game time, one step in each frame
// after the one it starts in, then exactly `target`.
Routine FadeCanvasGroup(Ref<CanvasGroup> group, float target, float duration);

// Registers the form and screen component types of the game's UI.
void RegisterUiForms();

}  // namespace sk::game
