/*
 * Flattens the object tree into a list of drawable items and finds which of them a point lands on.
 * CollectUi sends each living root object through Walk, which hands the rectangle and the
 * inherited canvas state down to the children, and then sorts the collected items by canvas order.
 * HitTest reads that list backwards, so drawing and tapping share one order. Layout works in
 * canvas units, while object positions are in pixels, so UiScreen converts between them. The rich
 * text functions share no state with the layout.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace sk {

// The size is the span between the anchors plus SizeDelta, and the pivot is the point that
// AnchoredPosition moves. In a 1280 wide parent at X 0, both anchors at 0.5 with SizeDelta 200 and
// pivot 0.5 give X 540 and width 200. Anchors 0 and 1 with SizeDelta -40 stretch instead, to X 20
// and width 1240.
UiRect LayoutRect(const RectTransform& rt, const UiRect& parent) {
    float ax0 = parent.X + rt.AnchorMin.x * parent.Width, ay0 = parent.Y + rt.AnchorMin.y * parent.Height;
    float ax1 = parent.X + rt.AnchorMax.x * parent.Width, ay1 = parent.Y + rt.AnchorMax.y * parent.Height;
    float w = ax1 - ax0 + rt.SizeDelta.x, h = ay1 - ay0 + rt.SizeDelta.y;
    float px = ax0 + (ax1 - ax0) * rt.Pivot.x + rt.AnchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * rt.Pivot.y + rt.AnchoredPosition.y;
    return {px - w * rt.Pivot.x, py - h * rt.Pivot.y, w, h};
}

UiScreen UiScreen::ForPixels(int pixelWidth, int pixelHeight) {
    UiScreen s;
    // A minimised window may report 0 pixels; the floor of 1 keeps Scale above zero for the
    // divisions below.
    float w = static_cast<float>(std::max(1, pixelWidth)), h = static_cast<float>(std::max(1, pixelHeight));
    // The tighter axis sets the scale and the other gains room: 2400 x 1080 gives min(1.875, 1.5)
    // = 1.5, so a canvas of 1600 x 720.
    s.Scale = std::min(w / 1280.0f, h / 720.0f);
    s.Width = w / s.Scale;
    s.Height = h / s.Scale;
    return s;
}

UiRect ScreenRectOf(const GameObject& go, const UiScreen& screen) {
    std::vector<const GameObject*> chain;
    for (const GameObject* g = &go; g; g = g->parent()) chain.push_back(g);
    UiRect r{0, 0, screen.Width, screen.Height};
    // The chain was gathered from the object upwards, but a rectangle needs its parent's first, so
    // it is applied from the root down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const auto* rt = (*it)->GetComponent<RectTransform>()) r = LayoutRect(*rt, r);
    return r;
}

namespace {

struct WalkState {
    bool inCanvas = false;
    bool raycaster = false;
    bool blocks = true;
    bool interactable = true;
    float alpha = 1;
    int sorting = 0;
};

struct WalkContext {
    UiScreen screen;
    bool sync = true;
    std::vector<UiItem>* out = nullptr;
};

// Takes the state by value, so what a canvas or group changes here reaches its descendants but not
// its siblings. An inactive object ends the walk for its whole subtree.
void Walk(GameObject& go, const UiRect& parentRect, WalkState st, const WalkContext& ctx) {
    if (!go.IsAlive() || !go.ActiveSelf() || go.DestroyRequested()) return;
    std::vector<UiItem>& out = *ctx.out;
    UiRect rect = parentRect;
    float rotation = 0;
    if (const auto* rt = go.GetComponent<RectTransform>()) {
        if (rt->FollowTransform) {
            // Here the transform drives the rectangle: its position is read as pixels and
            // converted, and the parent rectangle is ignored.
            Vector3 p = go.transform().Position();
            Vector3 s = go.transform().LossyScale();
            float w = rt->SizeDelta.x * std::fabs(s.x), h = rt->SizeDelta.y * std::fabs(s.y);
            Vector2 c = ctx.screen.ToCanvas({p.x, p.y});
            rect = {c.x - w * rt->Pivot.x, c.y - h * rt->Pivot.y, w, h};
            rotation = go.transform().EulerAngles().z;
        } else {
            rect = LayoutRect(*rt, parentRect);
            if (ctx.sync) {
                Vector2 c = rect.Center();
                go.transform().SetPosition({c.x * ctx.screen.Scale, c.y * ctx.screen.Scale, 0});
            }
        }
    }
    if (const auto* c = go.GetComponent<Canvas>(); c && c->Enabled()) {
        // A nested canvas keeps the outer order unless it overrides it; the outermost enabled
        // canvas always sets its own.
        if (!st.inCanvas || c->OverrideSorting) st.sorting = c->SortingOrder;
        st.inCanvas = true;
    }
    if (go.GetComponent<GraphicRaycaster>()) st.raycaster = true;
    if (const auto* g = go.GetComponent<CanvasGroup>(); g && g->Enabled()) {
        // Nested groups multiply: 0.5 inside 0.5 leaves 0.25.
        st.alpha *= std::clamp(g->Alpha, 0.0f, 1.0f);
        st.blocks = st.blocks && g->BlocksRaycasts;
        st.interactable = st.interactable && g->Interactable;
    }
    if (st.inCanvas)
        for (auto& comp : go.Components()) {
            auto* graphic = dynamic_cast<Graphic*>(comp.get());
            if (!graphic || !graphic->IsAlive() || !graphic->Enabled()) continue;
            UiItem item;
            item.graphic = graphic;
            item.object = &go;
            item.rect = rect;
            item.alpha = st.alpha;
            item.sortingOrder = st.sorting;
            item.hittable = st.raycaster && st.blocks && st.alpha > 0.001f && graphic->RaycastTarget;
            item.interactable = st.interactable;
            item.rotation = rotation;
            out.push_back(item);
        }
    if (st.inCanvas)
        if (const auto* tm = go.GetComponent<TextMesh>(); tm && tm->Enabled() && !tm->Text.empty()) {
            // Hittable keeps its default of false, so a world label never takes a tap.
            UiItem item;
            item.textMesh = tm;
            item.object = &go;
            item.rect = rect;
            item.alpha = st.alpha;
            item.sortingOrder = st.sorting;
            out.push_back(item);
        }
    // Children come after their parent's own items and are therefore drawn over them.
    for (auto& child : go.Children()) Walk(*child, rect, st, ctx);
}

}  // namespace

bool IsOnCanvas(const GameObject& go) {
    if (!go.ActiveInHierarchy()) return false;
    for (const GameObject* g = &go; g; g = g->parent())
        if (const auto* c = g->GetComponent<Canvas>(); c && c->Enabled()) return true;
    return false;
}

UiFrame CollectUi(Engine& engine, const UiScreen& screen, bool syncTransforms) {
    UiFrame frame;
    frame.screen = screen;
    UiRect full{0, 0, screen.Width, screen.Height};
    WalkContext ctx{screen, syncTransforms, &frame.items};
    for (Scene* s : engine.Scenes())
        for (auto& root : s->RootObjects())
            if (root && root->IsAlive()) Walk(*root, full, {}, ctx);
    // The sort must be stable: items with equal canvas order keep the order of the walk, which
    // decides what overlaps what.
    std::stable_sort(frame.items.begin(), frame.items.end(),
                     [](const UiItem& a, const UiItem& b) { return a.sortingOrder < b.sortingOrder; });
    return frame;
}

// The returned item points into the frame's list, so the hit is valid only while that frame lives
// and its list is unchanged.
UiHit HitTest(const UiFrame& frame, const Vector2& point) {
    UiHit hit;
    for (auto it = frame.items.rbegin(); it != frame.items.rend(); ++it) {
        if (!it->hittable || !it->rect.Contains(point)) continue;
        hit.item = &*it;
        // A graphic in a non-interactable group still swallows the touch: the hit has an item but
        // no button, and nothing beneath is tried.
        if (!it->interactable) return hit;
        for (GameObject* g = it->object; g; g = g->parent()) {
            // The button is looked up before the raycaster check, so one on the raycaster's own
            // object still counts. The nearest enabled button ends the search even when it is not
            // clickable.
            if (auto* b = g->GetComponent<Button>(); b && b->Enabled()) {
                if (b->Interactable) hit.button = b;
                return hit;
            }
            if (g->GetComponent<GraphicRaycaster>()) break;  // the form's own root
        }
        return hit;
    }
    return hit;
}

namespace {
bool ParseHexColor(const std::string& v, Color& out) {
    std::string h = v;
    if (!h.empty() && h[0] == '#') h = h.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    // Checked digit by digit because strtoul would also accept signs and spaces and stop quietly
    // at a bad character.
    for (char ch : h)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    unsigned long n = std::strtoul(h.substr(0, 6).c_str(), nullptr, 16);
    out = Color::Hex(static_cast<unsigned>(n), h.size() == 8 ? std::strtoul(h.substr(6).c_str(), nullptr, 16) / 255.0f : 1);
    return true;
}
}  // namespace

std::vector<RichRun> ParseRichText(const std::string& text, const Color& baseColor) {
    std::vector<RichRun> runs;
    std::vector<Color> colors{baseColor};
    std::string cur;
    // Must run before the colour stack changes, so that text already gathered keeps the colour it
    // was written in.
    auto flush = [&] {
        if (!cur.empty()) runs.push_back({cur, false, colors.back()});
        cur.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag.rfind("sprite", 0) == 0) {
                    flush();
                    runs.push_back({"", true, colors.back()});
                } else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (ParseHexColor(tag.substr(6), c)) {
                        flush();
                        colors.push_back(c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    flush();
                    // The base colour stays at the bottom, so a surplus closing tag cannot empty
                    // the stack that flush reads.
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.rfind("size=", 0) == 0 ||
                           tag == "/size") {
                    // Weight, slant and size changes are drawn in the label's own style.
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Unknown tags, bad colours and a lone '<' end up here and are kept as plain text, one
        // character at a time.
        cur += text[i++];
    }
    flush();
    return runs;
}

std::string StripRichText(const std::string& text, const std::string& coinStandIn) {
    std::string out;
    for (const RichRun& r : ParseRichText(text, Color::White())) out += r.coin ? coinStandIn : r.text;
    return out;
}

}  // namespace sk
