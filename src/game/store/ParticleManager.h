#pragma once
// Money icons flying to the HUD, rising money labels, the pending-amount
// label and the screen-edge guide arrow. Owned by the level's store world.
//
// HUD effect objects live under the money HUD form's object and are placed
// in screen pixels (x right, y up from the bottom-left), like screen points.
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/scene3d/Camera.h"
#include "engine/framework/FormManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/services/Extensions.h"

namespace sk::game {

// What the effects use of the money HUD. The HUD form offers it by deriving
// from MoneyHudSource; a form that does not is searched for descendants of
// the same names ("MoneyTemplate", "MoneyLabelTemplate", "MoneyIcon",
// "GuideArrow").
struct MoneyHudParts {
    Ref<GameObject> MoneyTemplate;       // the money icon
    Ref<GameObject> MoneyLabelTemplate;  // a label with a text child
    Ref<GameObject> MoneyIcon;           // the counter's icon, where icons fly to
    Ref<GameObject> GuideArrow;          // screen-space arrow
};

class MoneyHudSource {
public:
    virtual ~MoneyHudSource() = default;
    virtual MoneyHudParts HudParts() const = 0;
};

class ParticleManager {
public:
    // Asset name of the money HUD form.
    static constexpr const char* MoneyFormAssetName = "Assets/GameMain/UI/UIForms/UIMoneyForm";
    // Frames a pending amount gathers before it is shown as one label.
    static constexpr int PendingLabelFrames = 20;

    Ref<Camera> UICamera;
    Ref<Camera> MainCamera;
    // What a camera follows, if anything; the store world tells. Without it
    // the player object stands in.
    std::function<Transform*(Camera&)> FollowTargetOf;
    int64_t TempMoney = 0;  // money gained since the last pending-amount label

    // The money HUD form, cached after the first lookup; null while it is not open.
    FormLogic* UIMoneyForm();
    // The HUD form's own transform, parent of every effect object; null without the form.
    Transform* MoneyUITransform();

    // Looks the cameras up by their tags once the HUD is up.
    void Init();
    // One coin flies on an arc from a world point to the counter's icon,
    // which pops as it lands. `share` is the part of a gain the coin brings:
    // the purse on screen holds it back until the coin is there.
    void ShowUIMoney(const Vector3& startPosition, int64_t share = 0);
    // Splits `amount` over one coin from each of `from` (the first takes what
    // does not divide evenly).
    void ShowUIMoney(const std::vector<Vector3>& from, int64_t amount);
    // Money the coins still on their way carry; the purse on screen shows
    // the balance less this while they fly.
    int64_t MoneyInFlight() const;
    // Coins flying now, and coins landed since the manager was made (the
    // coin sound rings on each landing).
    size_t CoinsInFlight() const;
    uint64_t CoinsLanded() const { return m_CoinsLanded; }
    // Pixels the flight of a coin rises over the straight line, at 720 lines.
    static constexpr float CoinArcPixels = 140.0f;
    // The last part of a rising label's second in which it fades out.
    static constexpr float LabelFadeSeconds = 0.5f;
    // The label of a gain under the purse: where it appears below the
    // counter and how far it rises, so it stays clear of the counter's digits.
    static constexpr float PurseLabelDrop = 120.0f;
    static constexpr float PurseLabelRise = 60.0f;
    // The guide's screen-edge arrow: how far it keeps from the edges, and the
    // bottom strip the host's banner covers, both at 720 lines.
    static constexpr float GuideArrowEdgePixels = 50.0f;
    static constexpr float GuideArrowBannerPixels = 60.0f;
    // A rising label of the amount at a world point.
    void ShowUIMoneyLabel(const Vector3& startPosition, int64_t amount);
    // A rising label of the amount just below the counter.
    void ShowUIAmount(int64_t amount);
    void AddMoney(int64_t amount) { TempMoney += amount; }

    // Per-frame work of the pending money labels.
    void Update();
    // Destroys every HUD effect object still on screen.
    void HideAll();

    void ShowGuideArrow(const Vector3& targetPosition);
    void HideGuideArrow();

    // HUD effect objects created and not yet destroyed.
    size_t CreatedCount() const { return m_Created.size(); }
    int FrameCounter() const { return m_FrameCounter; }

private:
    bool HudReady();
    MoneyHudParts Parts();
    GameObject* CreateEffect(GameObject* original);
    void RemoveEffect(GameObject* effect);
    void RiseAndDestroy(GameObject* effect, float rise = 150);
    static void SetLabelText(GameObject* label, int64_t amount);
    static Camera* FindCameraWithTag(const char* tag);

    void CoinLanded(GameObject* coin);

    int m_FrameCounter = 0;
    Ref<FormLogic> m_Form;
    std::vector<Ref<GameObject>> m_Created;
    struct Coin {
        Ref<GameObject> Icon;
        int64_t Share = 0;
    };
    std::vector<Coin> m_Coins;
    uint64_t m_CoinsLanded = 0;
    std::mt19937 m_Random{Extensions::FreshSeed()};

    // What the guide arrow was last worked out from, and the stamp its pose
    // had when it was left: the same target seen by a camera that has not
    // moved or changed, with nobody having moved the arrow since, puts it
    // where it already stands, so the projection is not done again.
    struct ArrowInputs {
        Vector3 TargetPosition{};
        uint64_t CameraStamp = 0;
        float FieldOfView = 0, NearClip = 0, FarClip = 0, OrthographicSize = 0;
        bool Orthographic = false;
        int ScreenWidth = 0, ScreenHeight = 0;
        const Transform* Follow = nullptr;
        uint64_t FollowStamp = 0;
        bool operator==(const ArrowInputs&) const = default;
    };
    bool m_ArrowKnown = false;
    ArrowInputs m_ArrowInputs;
    Ref<Camera> m_ArrowCamera;
    Ref<GameObject> m_ArrowObject;
    bool m_ArrowShown = false;
    uint64_t m_ArrowStamp = 0;
};

}  // namespace sk::game
