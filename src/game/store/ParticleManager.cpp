/*
 * Shows money gains and a guide arrow on the HUD. Coin and label effects are copies of HUD
 * templates, listed in m_Created and moved by tweens whose completion removes them. A coin also
 * has an entry in m_Coins with its share of a gain, which MoneyInFlight sums so the purse on
 * screen can lag behind the balance. Gains gathered in TempMoney become one label through Update.
 * The guide arrow is not a copy: the HUD's own object is moved, and its last result is remembered
 * to spare the projection.
 */
#include <fmt/format.h>
#include "game/store/ParticleManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "game/services/GameEntry.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/TextMesh.h"
#include "engine/ui/UIElements.h"
#include "engine/tween/Tween.h"
#include "game/services/Extensions.h"

namespace sk::game {

namespace {

// Covers the fields Image and Text share through Graphic; any further shared field must be added
// here to reach the copies.
void CopyGraphic(const Graphic& from, Graphic& to) {
    to.Color = from.Color;
    to.RaycastTarget = from.RaycastTarget;
}

// A copy of a HUD template object: its hierarchy with its layout and drawn parts.
GameObject* CopyObject(GameObject& original, GameObject* parent) {
    Scene* scene = parent ? parent->scene() : original.scene();
    if (!scene) return nullptr;
    GameObject* copy = scene->CreateGameObject(original.name(), parent);
    copy->SetTag(original.tag());
    Transform& from = original.transform();
    Transform& to = copy->transform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    // Only the component kinds tested from here on are carried over. A template that relies on
    // another kind needs its own block, or its copies will lack it.
    if (auto* rect = original.GetComponent<RectTransform>()) {
        auto* r = copy->AddComponent<RectTransform>();
        r->AnchorMin = rect->AnchorMin;
        r->AnchorMax = rect->AnchorMax;
        r->Pivot = rect->Pivot;
        r->AnchoredPosition = rect->AnchoredPosition;
        r->SizeDelta = rect->SizeDelta;
        r->FollowTransform = rect->FollowTransform;
    }
    if (auto* group = original.GetComponent<CanvasGroup>()) {
        auto* g = copy->AddComponent<CanvasGroup>();
        g->Alpha = group->Alpha;
        g->Interactable = group->Interactable;
        g->BlocksRaycasts = group->BlocksRaycasts;
    }
    if (auto* image = original.GetComponent<Image>()) {
        auto* i = copy->AddComponent<Image>();
        CopyGraphic(*image, *i);
        i->Sprite = image->Sprite;
        i->Type = image->Type;
        i->FillMethod = image->FillMethod;
        i->FillAmount = image->FillAmount;
    }
    if (auto* text = original.GetComponent<Text>()) {
        auto* t = copy->AddComponent<Text>();
        CopyGraphic(*text, *t);
        t->Value = text->Value;
        t->FontName = text->FontName;
        t->FontMaterial = text->FontMaterial;
        t->FontSize = text->FontSize;
        t->Alignment = text->Alignment;
        t->RichText = text->RichText;
    }
    if (auto* text = original.GetComponent<TextMesh>()) {
        auto* t = copy->AddComponent<TextMesh>();
        t->Text = text->Text;
        t->FontName = text->FontName;
        t->FontMaterialName = text->FontMaterialName;
        t->Color = text->Color;
        t->CharacterSize = text->CharacterSize;
        t->Anchor = text->Anchor;
    }
    if (auto* mesh = original.GetComponent<MeshRenderer>()) {
        auto* m = copy->AddComponent<MeshRenderer>();
        m->Mesh = mesh->Mesh;
        m->SharedMaterial = mesh->SharedMaterial;
        m->Color = mesh->Color;
        m->CastShadows = mesh->CastShadows;
    }
    for (auto& child : original.Children())
        if (child->IsAlive()) CopyObject(*child, copy);
    // A hidden template gives a hidden copy; CreateEffect switches the root on afterwards, while
    // children keep the state they had.
    copy->SetActive(original.ActiveSelf());
    return copy;
}

GameObject* Descendant(GameObject& root, const char* name) {
    Transform* t = Extensions::FindChildByChild(&root.transform(), name);
    return t ? &t->gameObject() : nullptr;
}

// Without a follow target the player object stands in for it.
Transform* StandInTarget() {
    if (auto* cam = Camera::Main())
        if (Scene* scene = cam->gameObject().scene())
            if (GameObject* player = scene->Find("Player")) return &player->transform();
    return nullptr;
}

}  // namespace

FormLogic* ParticleManager::UIMoneyForm() {
    // A lookup that finds nothing stores null, so the search is repeated on the next call until
    // the form is open.
    if (FormLogic* f = m_Form.Get()) return f;
    if (!GameEntry::UI.Need()) return nullptr;
    FormLogic* f = GameEntry::UI->GetUIForm(MoneyFormAssetName);
    m_Form = f;
    return f;
}

Transform* ParticleManager::MoneyUITransform() {
    FormLogic* f = UIMoneyForm();
    return f ? &f->transform() : nullptr;
}

// Stricter than the form merely existing: while it is inactive or disabled, no new coins or labels
// are made.
bool ParticleManager::HudReady() {
    FormLogic* f = UIMoneyForm();
    return f && f->IsActiveAndEnabled();
}

MoneyHudParts ParticleManager::Parts() {
    FormLogic* f = UIMoneyForm();
    if (!f) return {};
    // The typed source is preferred over the search by name. Either way a part may be null, so
    // callers test the ones they use.
    if (auto* source = dynamic_cast<MoneyHudSource*>(f)) return source->HudParts();
    GameObject& root = f->gameObject();
    return {Descendant(root, "MoneyTemplate"), Descendant(root, "MoneyLabelTemplate"), Descendant(root, "MoneyIcon"),
            Descendant(root, "GuideArrow")};
}

Camera* ParticleManager::FindCameraWithTag(const char* tag) {
    for (Camera* c : Camera::AllCameras())
        if (c && c->gameObject().CompareTag(tag)) return c;
    return nullptr;
}

// Repeated by the show calls because the HUD or a camera may appear later. A camera already found
// is kept, and an empty reference is searched for again.
void ParticleManager::Init() {
    if (!HudReady()) return;
    if (!UICamera) UICamera = FindCameraWithTag("UICamera");
    if (!MainCamera) MainCamera = FindCameraWithTag("MainCamera");
}

GameObject* ParticleManager::CreateEffect(GameObject* original) {
    // Beside its template: the effects sit in the HUD under the settings
    // panel and its mask, so nothing flies over an open panel.
    Transform* parent = original ? original->transform().Parent() : nullptr;
    // A template without a parent has its copy placed directly under the form.
    if (!parent) parent = MoneyUITransform();
    if (!original || !parent) return nullptr;
    GameObject* effect = CopyObject(*original, &parent->gameObject());
    if (!effect) return nullptr;
    effect->SetActive(true);
    // Effects fly about the screen, so they sit where their transform puts them.
    if (auto* rect = effect->GetComponent<RectTransform>()) rect->FollowTransform = true;
    // Listed so that HideAll can find it; every effect must leave through RemoveEffect or HideAll
    // to keep CreatedCount right.
    m_Created.emplace_back(effect);
    return effect;
}

void ParticleManager::RemoveEffect(GameObject* effect) {
    // Entries whose object has already gone are swept out along the way, so a call with null still
    // tidies both lists.
    std::erase_if(m_Created, [effect](const Ref<GameObject>& r) { return !r || r.Get() == effect; });
    std::erase_if(m_Coins, [effect](const Coin& c) { return !c.Icon || c.Icon.Get() == effect; });
    if (effect) effect->Destroy();
}

void ParticleManager::RiseAndDestroy(GameObject* effect, float rise) {
    // The callbacks hold a Ref rather than the pointer, because HideAll may destroy the label
    // before its second is over.
    Ref<GameObject> ref(effect);
    Transform& t = effect->transform();
    DOLocalMoveY(t, t.LocalPosition().y + rise, 1.0f).OnComplete([this, ref] { RemoveEffect(ref.Get()); });
    // The amount reads at full strength for the first part of its rise, then
    // fades out on its way up instead of vanishing at the top.
    auto* mesh = effect->GetComponentInChildren<TextMesh>(true);
    // Only a TextMesh label fades; one drawn with Text rises at full strength until it is removed.
    if (!mesh) return;
    Ref<TextMesh> text(mesh);
    const float from = mesh->Color.a;
    // With LabelFadeSeconds at 0.5 the fade waits 0.5 s and lasts 0.5 s, ending together with the
    // one-second rise.
    Tweens::To([text, from] { return text ? text->Color.a : from; },
       [text](float a) {
           if (text) text->Color.a = a;
       },
       0.0f, LabelFadeSeconds)
        .SetEase(Ease::InQuad)
        .SetDelay(1.0f - LabelFadeSeconds)
        .SetTarget(effect);
}

void ParticleManager::SetLabelText(GameObject* label, int64_t amount) {
    const std::string value = fmt::format("${}", Extensions::FormatNumber(amount, 0));
    // Text is tried first, and a TextMesh is written only when the label has no Text.
    if (auto* text = label->GetComponentInChildren<Text>(true))
        text->Value = value;
    else if (auto* mesh = label->GetComponentInChildren<TextMesh>(true))
        mesh->Text = value;
}

void ParticleManager::ShowUIMoney(const Vector3& startPosition, int64_t share) {
    Init();
    if (!HudReady()) return;
    Camera* cam = MainCamera.Get();
    MoneyHudParts parts = Parts();
    if (!cam || !parts.MoneyTemplate || !parts.MoneyIcon) return;
    Vector3 screen = cam->WorldToScreenPoint(startPosition);
    GameObject* icon = CreateEffect(parts.MoneyTemplate.Get());
    if (!icon) return;
    icon->transform().SetPosition({screen.x, screen.y, 0});
    // Random flight times keep the coins of one pile from landing all at once.
    std::uniform_real_distribution<float> seconds(0.5f, 1.5f);
    const float duration = seconds(m_Random);
    Ref<GameObject> ref(icon);
    // Entered at launch, so MoneyInFlight counts the share from this call on. A negative share
    // becomes 0, which the overflow check there depends on.
    m_Coins.push_back({ref, std::max<int64_t>(share, 0)});
    // An arc bent to one side of the straight line (upward when the line
    // runs across the screen, to either side when it climbs), so a handful
    // of coins fans out on its way into the purse.
    const Vector3 from{screen.x, screen.y, 0};
    const Vector3 to = parts.MoneyIcon->transform().Position();
    // The flight direction turned a quarter circle. From (100, 100) to (400, 500) the direction is
    // (300, 400), so side is (-400, 300), and (-0.8, 0.6) once divided by its length of 500.
    Vector3 side{-(to.y - from.y), to.x - from.x, 0};
    const float length = std::sqrt(side.x * side.x + side.y * side.y);
    // A coin starting on top of the icon has no direction, so up is used instead of dividing by
    // nearly zero.
    side = length > 1e-3f ? side * (1.0f / length) : Vector3{0, 1, 0};
    std::uniform_real_distribution<float> bend(0.6f, 1.0f);
    // On a screen 1080 pixels high the 140 scales to 210, and the random factor makes the bend 126
    // to 210 pixels.
    float away = CoinArcPixels * static_cast<float>(cam->ScreenHeight) / 720.0f * bend(m_Random);
    if (std::bernoulli_distribution(0.5)(m_Random)) away = -away;
    // A bend that clearly points down is turned over. With side.y at 0.6 and away at -100 the
    // product -60 is below -30, so away becomes 100; with side.y at 0.2 the -20 passes and the
    // coin may bend either way.
    if (side.y * away < -0.3f * std::fabs(away)) away = -away;
    auto progress = std::make_shared<float>(0.0f);
    // The sine is 0 at both ends and 1 halfway, so the coin leaves and arrives exactly on the line
    // and bends most in the middle. The progress value is shared because both lambdas outlive this
    // call.
    Tweens::To([progress] { return *progress; },
               [progress, ref, from, to, side, away](float u) {
                   *progress = u;
                   if (GameObject* coin = ref.Get())
                       coin->transform().SetPosition(from + (to - from) * u + side * (away * std::sin(kPi * u)));
               },
               1.0f, duration)
        .SetEase(Ease::InOutSine)
        .SetTarget(icon)
        .OnComplete([this, ref] {
            GameObject* coin = ref.Get();
            if (!coin || !coin->IsAlive() || coin->DestroyRequested()) return;  // put away on the way
            CoinLanded(coin);
            RemoveEffect(coin);
        });
}

void ParticleManager::ShowUIMoney(const std::vector<Vector3>& from, int64_t amount) {
    if (from.empty()) return;
    const int64_t n = static_cast<int64_t>(from.size());
    // 100 over 3 coins gives 33 each with 1 left over, so the coins carry 34, 33 and 33. With 2
    // over 5 coins each is 0 and the first carries both. An amount of 0 or less still sends coins,
    // with empty shares.
    const int64_t each = amount > 0 ? amount / n : 0;
    const int64_t rest = amount > 0 ? amount - each * n : 0;
    for (size_t i = 0; i < from.size(); ++i) ShowUIMoney(from[i], each + (i == 0 ? rest : 0));
}

int64_t ParticleManager::MoneyInFlight() const {
    int64_t sum = 0;
    // A coin that is destroyed or about to be no longer holds its share back, even while its entry
    // remains. The sum stops at INT64_MAX instead of overflowing.
    for (const Coin& c : m_Coins)
        if (GameObject* icon = c.Icon.Get(); icon && icon->IsAlive() && !icon->DestroyRequested())
            sum = sum > INT64_MAX - c.Share ? INT64_MAX : sum + c.Share;
    return sum;
}

// Uses the same test for a live coin as MoneyInFlight, but also counts coins with a share of 0.
size_t ParticleManager::CoinsInFlight() const {
    size_t n = 0;
    for (const Coin& c : m_Coins)
        if (GameObject* icon = c.Icon.Get(); icon && icon->IsAlive() && !icon->DestroyRequested()) ++n;
    return n;
}

void ParticleManager::CoinLanded(GameObject* coin) {
    // Dropping the entry releases the share, so the purse on screen may count it from here on.
    std::erase_if(m_Coins, [coin](const Coin& c) { return !c.Icon || c.Icon.Get() == coin; });
    ++m_CoinsLanded;
    // The purse's coin gives a little pop for each coin it catches.
    MoneyHudParts parts = Parts();
    if (GameObject* purse = parts.MoneyIcon.Get()) {
        Transform& t = purse->transform();
        Tweens::KillTarget(purse);
        // Set outright rather than multiplied, so coins landing close together restart the pop at
        // 1.2 instead of swelling the icon. The pop ends at 1, which must therefore be the icon's
        // resting scale.
        t.SetLocalScale({1.2f, 1.2f, 1.2f});
        DOScale(t, 1.0f, 0.15f).SetEase(Ease::OutQuad);
    }
}

// The label stays where the point was on screen at this moment; it does not follow the world point
// if the camera moves.
void ParticleManager::ShowUIMoneyLabel(const Vector3& startPosition, int64_t amount) {
    Init();
    if (!HudReady()) return;
    Camera* cam = MainCamera.Get();
    MoneyHudParts parts = Parts();
    if (!cam || !parts.MoneyLabelTemplate) return;
    Vector3 screen = cam->WorldToScreenPoint(startPosition);
    GameObject* label = CreateEffect(parts.MoneyLabelTemplate.Get());
    if (!label) return;
    label->transform().SetPosition({screen.x, screen.y, 0});
    SetLabelText(label, amount);
    RiseAndDestroy(label);
}

void ParticleManager::ShowUIAmount(int64_t amount) {
    Init();
    if (!HudReady()) return;
    // Not tested for null, since HudReady has just found the form.
    FormLogic* form = UIMoneyForm();
    // The counter is not among the HUD parts, so even a form that is a MoneyHudSource needs a
    // descendant with this name.
    GameObject* counter = Descendant(form->gameObject(), "MoneyLabel");
    MoneyHudParts parts = Parts();
    if (!counter || !parts.MoneyLabelTemplate) return;
    Vector3 at = counter->transform().Position();
    GameObject* label = CreateEffect(parts.MoneyLabelTemplate.Get());
    if (!label) return;
    SetLabelText(label, amount);
    // Below the purse box, rising toward it but stopping short: over the
    // counter the amount and the digits would run into one another.
    label->transform().SetPosition(at - Vector3{0, PurseLabelDrop, 0});
    // It starts 120 below the counter and rises 60, so it ends 60 short of it.
    RiseAndDestroy(label, PurseLabelRise);
}

void ParticleManager::Update() {
    // The frame counter stands still while nothing is pending. As a label falls due on a multiple
    // of 20, the next gain again gathers for 20 frames.
    if (TempMoney <= 0) return;
    ++m_FrameCounter;
    if (m_FrameCounter % PendingLabelFrames == 0) {
        ShowUIAmount(TempMoney);
        // Cleared even if no label could be made; the sum is for display and the purse is paid
        // elsewhere.
        TempMoney = 0;
    }
}

// Tweens are not stopped here. Their callbacks find the object gone through their Ref, and a coin
// put away like this does not count as landed. Clearing m_Coins brings MoneyInFlight to 0 at once.
void ParticleManager::HideAll() {
    for (auto& r : m_Created)
        if (GameObject* go = r.Get()) go->Destroy();
    m_Created.clear();
    m_Coins.clear();
}

// Shows the arrow only while the target is outside the visible area, pressed against the nearest
// edge. It is cheap to call repeatedly, since unchanged inputs return before the projection.
void ParticleManager::ShowGuideArrow(const Vector3& targetPosition) {
    Init();
    Camera* cam = MainCamera.Get();
    if (!cam) return;
    MoneyHudParts parts = Parts();
    GameObject* arrow = parts.GuideArrow.Get();
    Transform* target = FollowTargetOf ? FollowTargetOf(*cam) : nullptr;
    if (!target) target = StandInTarget();
    const ArrowInputs inputs{targetPosition,
                             cam->transform().ChangeStamp(),
                             cam->FieldOfView,
                             cam->NearClip,
                             cam->FarClip,
                             cam->OrthographicSize,
                             cam->Orthographic,
                             cam->ScreenWidth,
                             cam->ScreenHeight,
                             target,
                             target ? target->ChangeStamp() : 0};
    // The remembered result holds only for the same camera and arrow objects and only if the arrow
    // is still as it was left: hidden, or shown with an unchanged stamp. Otherwise everything is
    // worked out again.
    if (m_ArrowKnown && inputs == m_ArrowInputs && m_ArrowCamera.Get() == cam && m_ArrowObject.Get() == arrow) {
        if (!arrow) return;
        if (!m_ArrowShown && !arrow->ActiveSelf()) return;
        if (m_ArrowShown && arrow->ActiveSelf() && arrow->transform().ChangeStamp() == m_ArrowStamp) return;
    }
    // Forgotten first, so a way out that does not call remember makes the next call start afresh.
    m_ArrowKnown = false;
    Vector3 p = cam->WorldToScreenPoint(targetPosition);
    const float width = static_cast<float>(cam->ScreenWidth);
    const float height = static_cast<float>(cam->ScreenHeight);
    const float k = height / 720.0f;
    // The host's banner covers the bottom strip: a target there is as good as
    // off screen, and the arrow stands above the strip, never under it.
    const float hidden = GuideArrowBannerPixels * k;
    // Reads the arrow's stamp when called, so it must come after the last change to the arrow's
    // pose; a later change would make the next call start over.
    const auto remember = [&](bool shown) {
        m_ArrowKnown = true;
        m_ArrowInputs = inputs;
        m_ArrowCamera = cam;
        m_ArrowObject = arrow;
        m_ArrowShown = shown;
        m_ArrowStamp = arrow ? arrow->transform().ChangeStamp() : 0;
    };
    if (p.x >= 0 && p.x < width && p.y >= hidden && p.y < height) {
        if (arrow) arrow->SetActive(false);
        remember(false);
        return;
    }
    // Without an arrow the result is still remembered, and the next call with equal inputs ends
    // early.
    if (!arrow) return remember(false);
    arrow->SetActive(true);
    const float side = GuideArrowEdgePixels * k;
    // At 1920 by 1080, side is 75 and hidden is 90, so x is held to 75..1845 and y to 165..1005.
    // std::clamp needs its bounds in order, so the screen must be at least twice side wide.
    p.x = std::clamp(p.x, side, width - side);
    p.y = std::clamp(p.y, hidden + side, height - side);
    arrow->transform().SetPosition(p);
    if (target) {
        Vector3 f = cam->WorldToScreenPoint(target->Position());
        // The angle runs from the followed object's screen point to the arrow's place at the edge,
        // in degrees: 0 when the arrow is straight to the right, 90 when straight above. Without a
        // followed object the arrow keeps its last rotation.
        float angle = std::atan2(p.y - f.y, p.x - f.x) * 57.29578f;
        arrow->transform().SetRotation(Quaternion::Euler(0, 0, angle));
    }
    // Hiding or showing the arrow may wake components that move things; the
    // arrow is left as it is only if its activation stuck.
    if (arrow->ActiveSelf()) remember(true);
}

void ParticleManager::HideGuideArrow() {
    MoneyHudParts parts = Parts();
    // The remembered state can stay as it is: ShowGuideArrow notices that an arrow it left shown
    // is now inactive and places it again.
    if (GameObject* arrow = parts.GuideArrow.Get()) arrow->SetActive(false);
}

}  // namespace sk::game
