/*
 * Connects the UI components to content files. Each Reflect pairs the names used in content with a
 * component's fields, and RegisterUiComponents makes the types known to the registry by name.
 * Enumerations are read by name through custom readers that report unknown words, while buttons
 * also keep and run their click handlers here.
 */
#include "engine/ui/UIElements.h"

#include "engine/core/ComponentRegistry.h"

namespace sk {

namespace {
// Reads an enumeration written by name in content.
template <class E, size_t N>
bool ReadNamed(const nlohmann::json& j, E& out, ReadContext& c, const char* const (&names)[N]) {
    std::string name;
    if (!ReadValue(j, name, c)) return false;
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            // The position in the name list becomes the enumerator's value, so "Vertical", at
            // index 1, gives FillMethod::Vertical. On failure `out` keeps its former value.
            out = static_cast<E>(i);
            return true;
        }
    // Lists the accepted names in the error, as in: unknown value "Round" (expected one of Simple,
    // Filled).
    std::string all;
    for (size_t i = 0; i < N; ++i) all += (i ? ", " : "") + std::string(names[i]);
    c.Error("unknown value \"" + name + "\" (expected one of " + all + ")");
    return false;
}
// Both lists must follow the order of their enumerations in the header, which count from 0;
// inserting or reordering on one side alone would silently select the wrong value.
constexpr const char* kImageTypes[] = {"Simple", "Filled"};
constexpr const char* kFillMethods[] = {"Horizontal", "Vertical", "Radial360"};
}  // namespace

void RectTransform::Reflect(FieldList<RectTransform>& f) {
    f("AnchorMin", &RectTransform::AnchorMin)("AnchorMax", &RectTransform::AnchorMax)("Pivot", &RectTransform::Pivot)(
        "AnchoredPosition", &RectTransform::AnchoredPosition)("SizeDelta", &RectTransform::SizeDelta)(
        "FollowTransform", &RectTransform::FollowTransform);
}

void Canvas::Reflect(FieldList<Canvas>& f) {
    f("SortingOrder", &Canvas::SortingOrder)("OverrideSorting", &Canvas::OverrideSorting);
}

void CanvasGroup::Reflect(FieldList<CanvasGroup>& f) {
    f("Alpha", &CanvasGroup::Alpha)("Interactable", &CanvasGroup::Interactable)("BlocksRaycasts",
                                                                                 &CanvasGroup::BlocksRaycasts);
}

void Graphic::Reflect(FieldList<Graphic>& f) {
    f("Color", &Graphic::Color)("RaycastTarget", &Graphic::RaycastTarget);
}

void Image::Reflect(FieldList<Image>& f) {
    // Brings in Color and RaycastTarget from the base, so content can set them on an image
    // directly.
    f.Inherit<Graphic>();
    f("Sprite", &Image::Sprite)("FillAmount", &Image::FillAmount);
    f.Custom("Type", [](Image& i, const nlohmann::json& j, ReadContext& c) { return ReadNamed(j, i.Type, c, kImageTypes); });
    f.Custom("FillMethod",
             [](Image& i, const nlohmann::json& j, ReadContext& c) { return ReadNamed(j, i.FillMethod, c, kFillMethods); });
}

void Text::Reflect(FieldList<Text>& f) {
    f.Inherit<Graphic>();
    f("Text", &Text::Value)("FontName", &Text::FontName)("FontMaterial", &Text::FontMaterial)(
        "FontSize", &Text::FontSize)("RichText", &Text::RichText);
    f.Custom("Alignment", [](Text& t, const nlohmann::json& j, ReadContext& c) {
        std::string name;
        if (!ReadValue(j, name, c)) return false;
        auto a = TextAnchorFromName(name);
        // An unknown name is reported and leaves the label's current alignment in place.
        if (!a) {
            c.Error("unknown alignment \"" + name + "\" (expected UpperLeft ... LowerRight)");
            return false;
        }
        t.Alignment = *a;
        return true;
    });
}

// Tokens count up from 1 and are not reused, even after RemoveAllListeners.
int Button::AddListener(std::function<void()> fn) {
    m_Listeners.emplace_back(m_Next, std::move(fn));
    return m_Next++;
}

void Button::Click() {
    // A handler may rebind the button (or close its form): run a copy.
    auto snapshot = m_Listeners;
    // Walks only the local copy, so handlers added during a click first run on the next one, and
    // handlers removed during it still run this time.
    for (auto& [token, fn] : snapshot)
        if (fn) fn();
}

void Button::Reflect(FieldList<Button>& f) {
    f("Interactable", &Button::Interactable)("Handler", &Button::Handler);
}

// Graphic is not registered: it serves as a base whose fields reach content through Image and
// Text.
void RegisterUiComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<RectTransform>("RectTransform");
    r.Register<Canvas>("Canvas");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<GraphicRaycaster>("GraphicRaycaster");
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    r.Register<Button>("Button");
}

}  // namespace sk
