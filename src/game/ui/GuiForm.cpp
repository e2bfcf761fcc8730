/*
 * Gives a form its canvas, opacity group and label fonts, and runs its fades. OnInit has to come
 * first, because depth and alpha work on the components it finds or adds. Opening and resuming
 * start a fade-in, while Close starts a fade-out that ends in the UI service's close call; each
 * stops the form's routines first, so two fades do not fight over one alpha. The fonts are one set
 * for the whole process and must be set before a form's OnInit, which is where labels take their
 * material.
 */
#include "game/ui/GuiForm.h"

#include "game/store/AdComponentBase.h"

#include <algorithm>
#include <memory>

#include "game/services/GameEntry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/content/Localization.h"
#include "engine/core/Log.h"
#include "engine/framework/Sound.h"
#include "game/ui/GameSound.h"

namespace sk::game {

namespace {
struct SharedFonts {
    std::unique_ptr<FontAsset> mainAsset;
    std::unique_ptr<PlainFont> mainFont;
    std::unique_ptr<FontMaterial> english;
    std::unique_ptr<FontAsset> englishNumber;
    std::unique_ptr<FontMaterial> englishNumberMaterial;
};
// Built on first use, so a caller does not depend on the order in which static objects are
// initialised.
SharedFonts& Fonts() {
    static SharedFonts f;
    return f;
}
template <class T>
void Store(std::unique_ptr<T>& slot, const T* value, const char* message) {
    // A missing value leaves the slot as it was, so forms keep the last good font.
    if (!value) {
        Log::Error("{}", message);
        return;
    }
    // The slot owns a copy, so callers may pass locals as LoadSharedFonts does. The old object is
    // freed here: a pointer taken from a getter earlier is dead after the next successful set.
    slot = std::make_unique<T>(*value);
}
}  // namespace

const FontAsset* GuiForm::MainFontAsset() { return Fonts().mainAsset.get(); }
void GuiForm::SetMainFont(const FontAsset* font) {
    Store(Fonts().mainAsset, font, "Main font is invalid.");
    // The time labels of the advert fixtures are written in the forms' main font.
    if (font) AdComponentBase::SetLabelFont(font->Name, font->MaterialName);
}
const PlainFont* GuiForm::MainFont() { return Fonts().mainFont.get(); }
void GuiForm::SetMainFont(const PlainFont* font) { Store(Fonts().mainFont, font, "Main font is invalid."); }
const FontMaterial* GuiForm::EnglishFontMaterial() { return Fonts().english.get(); }
void GuiForm::SetEnglishFontMaterial(const FontMaterial* m) {
    Store(Fonts().english, m, "EnglishFontMaterial is invalid.");
}
const FontAsset* GuiForm::EnglishNumberFont() { return Fonts().englishNumber.get(); }
void GuiForm::SetEnglishNumberFont(const FontAsset* f) {
    Store(Fonts().englishNumber, f, "EnglishNumberFont is invalid.");
}
const FontMaterial* GuiForm::EnglishNumberFontMaterial() { return Fonts().englishNumberMaterial.get(); }
void GuiForm::SetEnglishNumberFontMaterial(const FontMaterial* m) {
    Store(Fonts().englishNumberMaterial, m, "EnglishNumberFontMaterial is invalid.");
}
// Frees all the stored fonts at once; the getters return null until the setters run again.
void GuiForm::ResetSharedFonts() { Fonts() = SharedFonts{}; }

void GuiForm::LoadSharedFonts() {
    // One CJK-capable face draws every language; the materials tell the
    // renderer which style of outline the labels get.
    FontAsset main{"MainFont", "MainFont Material"};
    PlainFont legacy{"MainFont"};
    FontMaterial english{"EnglishFont Material"};
    FontAsset number{"EnglishNumberFont", "EnglishNumberFont Material"};
    FontMaterial numberMaterial{"EnglishNumberFont Material"};
    // The pointer's type picks the overload: a FontAsset here, a PlainFont in the next call.
    SetMainFont(&main);
    SetMainFont(&legacy);
    SetEnglishFontMaterial(&english);
    SetEnglishNumberFont(&number);
    SetEnglishNumberFontMaterial(&numberMaterial);
}

// Before OnInit there is no canvas and the depth reads 0.
int GuiForm::Depth() const { return m_CachedCanvas ? m_CachedCanvas->SortingOrder : 0; }
float GuiForm::Alpha() const { return m_CanvasGroup ? m_CanvasGroup->Alpha : 0; }

void GuiForm::OnInit(const UserData&) {
    GameObject& go = gameObject();
    Canvas* canvas = go.GetComponent<Canvas>();
    if (!canvas) canvas = go.AddComponent<Canvas>();
    canvas->OverrideSorting = true;
    // Has to be read before the first depth change, since OnDepthChanged adds this authored order
    // back in each time.
    m_OriginalDepth = canvas->SortingOrder;
    m_CachedCanvas = canvas;
    CanvasGroup* group = go.GetComponent<CanvasGroup>();
    if (!group) group = go.AddComponent<CanvasGroup>();
    m_CanvasGroup = group;
    RectTransform* rect = go.GetComponent<RectTransform>();
    if (!rect) rect = go.AddComponent<RectTransform>();
    rect->Stretch();
    if (!go.GetComponent<GraphicRaycaster>()) go.AddComponent<GraphicRaycaster>();

    const sk::Localization* loc = GameEntry::Localization.Need();
    bool chinese = loc && loc->Language() == "zh-CN";
    for (Text* label : go.GetComponentsInChildren<Text>(true)) {
        // A label's authored text doubles as its key: when the table has an entry for it, the
        // translation replaces it, and other texts stay as written.
        if (loc && !label->Value.empty() && loc->HasRawString(label->Value)) label->Value = loc->GetString(label->Value);
        const std::string& name = label->gameObject().name();
        // Only labels named exactly "Label" or containing "TabText" get a language material; the
        // rest keep the one they were authored with.
        if (name == "Label" || name.find("TabText") != std::string::npos) {
            // Without a localization service `chinese` is false, so the English material is used.
            // A shared font that is not set leaves the label's material alone.
            if (chinese) {
                if (const FontAsset* main = MainFontAsset()) label->FontMaterial = main->MaterialName;
            } else if (const FontMaterial* english = EnglishFontMaterial()) {
                label->FontMaterial = english->Name;
            }
        }
    }
}

void GuiForm::FadeIn() {
    // The fade takes its start from the group's alpha when it begins, so the zero has to be set
    // before the routine runs.
    if (m_CanvasGroup) m_CanvasGroup->Alpha = 0;
    // Also drops a fade-out still waiting to close the form, which would otherwise close it again
    // after it was reopened.
    StopAllRoutines();
    StartRoutine(FadeRoutine(1, FadeTime));
}

void GuiForm::OnOpen(const UserData&) { FadeIn(); }
void GuiForm::OnResume() { FadeIn(); }
void GuiForm::OnClose(bool, const UserData&) {}
void GuiForm::OnPause() {}
void GuiForm::OnCover() {}
void GuiForm::OnReveal() {}
void GuiForm::OnRefocus(const UserData&) {}
void GuiForm::OnUpdate(float, float) {}
void GuiForm::OnRecycle() {}

void GuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    // Read before the loop, which changes the form's own canvas too; reading it inside would give
    // the later canvases a wrong offset.
    int old = Depth();
    gameObject().GetComponentsInChildren<Canvas>(m_CachedCanvasContainer, true);
    // Each canvas keeps its distance from the form's own. With an authored order of 5, group depth
    // 2 and form depth 3, the form goes to 5 + 20000 + 300 = 20305, and a child canvas 2 above it
    // goes to 20307. Subtracting the old depth keeps repeated calls from adding up.
    for (Canvas* c : m_CachedCanvasContainer)
        c->SortingOrder = c->SortingOrder - old + m_OriginalDepth + GroupDepthFactor * uiGroupDepth +
                          DepthFactor * depthInUIGroup;
    // The container is a member so its memory can be reused; clearing it leaves no pointers to
    // canvases that may be destroyed later.
    m_CachedCanvasContainer.clear();
}

Routine FadeCanvasGroup(Ref<CanvasGroup> group, float target, float duration) {
    struct State {
        bool begun = false;
        float start = 0, t = 0;
        int64_t frame = -1;
    };
    // Progress lives behind a shared pointer, so copies of the condition continue the same fade.
    auto st = std::make_shared<State>();
    Routine r;
    r.While([st, group, target, duration]() {
        CanvasGroup* g = group.Get();
        // A destroyed group ends the loop, and the closing step below then does nothing.
        if (!g) return false;
        const Clock& clock = Engine::Get().clock();
        // The start is taken when the fade begins; the steps follow, one in
        // each later frame, so a fade shows its start value for one frame.
        if (!st->begun) {
            st->begun = true;
            st->start = g->Alpha;
            st->frame = clock.FrameCount();
            // With no duration the loop ends at once and the closing step sets the target.
            return duration > 0;
        }
        // A second check within one frame must not advance the time again.
        if (st->frame == clock.FrameCount()) return true;
        st->frame = clock.FrameCount();
        if (st->t >= duration) return false;
        st->t += clock.DeltaTime();
        // Computed from the start value rather than added up, so errors do not gather. From 0 to 1
        // in 0.3 s with frames of 0.15 s, alpha reads 0, 0.5, 1; the min stops a long frame from
        // overshooting.
        g->Alpha = st->start + (target - st->start) * std::min(1.0f, duration > 0 ? st->t / duration : 1.0f);
        return st->t < duration;
    });
    r.Then([group, target] {
        if (CanvasGroup* g = group.Get()) g->Alpha = target;
    });
    return r;
}

Routine GuiForm::FadeRoutine(float target, float duration) { return FadeCanvasGroup(m_CanvasGroup, target, duration); }

Routine GuiForm::CloseCo(float duration) {
    Routine r = FadeRoutine(0, duration);
    // A handle rather than `this`, because the form may be gone when the fade ends; a form no
    // longer visible is not closed a second time.
    Ref<FormLogic> self(this);
    r.Then([self] {
        if (FormLogic* f = self.Get(); f && GameEntry::UI.Need() && f->Visible()) GameEntry::UI->CloseUIForm(f);
    });
    return r;
}

void GuiForm::Close(bool ignoreFade) {
    // Also cancels an earlier close that is still fading, so calling Close again starts a new fade
    // of full length from the current alpha.
    StopAllRoutines();
    if (ignoreFade) {
        if (GameEntry::UI.Need()) GameEntry::UI->CloseUIForm(this);
        return;
    }
    StartRoutine(CloseCo(FadeTime));
}

void GuiForm::PlayUISound(int uiSoundId) { GameSound::PlayUISound(uiSoundId); }

}  // namespace sk::game
