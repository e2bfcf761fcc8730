#pragma once
// A floor fixture that grants a boost for a watched rewarded video. While the
// player stands in its trigger volume a ring runs for ProgressLength
// seconds; when it is full the fixture asks the ad service for a video, and
// a watched one (code 0) grants the kind's reward. A fixture that asked
// waits until the player leaves and comes back before it asks again.
//
// The kinds differ in their reward, in how they rest afterwards and in a few
// looks; the cycle of counting and asking is here, once.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/TextMesh.h"

namespace sk {
class ParticleSystem;
class Collider;
}  // namespace sk

namespace sk::game {

class AdComponentBase : public Component {
public:
    static constexpr float FullRingAngle = 361.0f;

    // The progress ring ("_Angle"); its parent is turned toward the player.
    Ref<MeshRenderer> ProgressbarRenderer;
    float ProgressLength = 2.0f;
    float ResetInterval = 5.0f;
    Ref<GameObject> ParticleSystemObject;
    Ref<GameObject> VideoIcon;

    // "money", "assistant", "balance_car" or "storage".
    virtual const char* Kind() const = 0;
    // Seconds stood so far; -1 once a video was asked for.
    float RequestTimer() const { return m_RequestTimer; }
    // Resting after a reward, before it offers again.
    virtual bool Resting() const { return false; }
    // Offering its reward (the video icon stands over it).
    bool Shown() const;

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    template <class T>
    static void ReflectCommon(FieldList<T>& f) {
        f("ProgressbarRenderer", static_cast<Ref<MeshRenderer> T::*>(&AdComponentBase::ProgressbarRenderer))(
            "ProgressLength", static_cast<float T::*>(&AdComponentBase::ProgressLength))(
            "ResetInterval", static_cast<float T::*>(&AdComponentBase::ResetInterval))(
            "ParticleSystemObject", static_cast<Ref<GameObject> T::*>(&AdComponentBase::ParticleSystemObject))(
            "VideoIcon", static_cast<Ref<GameObject> T::*>(&AdComponentBase::VideoIcon));
    }

protected:
    // Creation of the kind (after its fields are read).
    virtual void Init() {}
    // The video was watched: grant the reward.
    virtual void Reward() = 0;
    // The counting pauses (resting, or switched off).
    virtual bool Blocked() const { return Resting(); }
    // Money and assistant kinds tidy up when anything leaves; the others only for the player.
    virtual bool AnyColliderLeaves() const { return true; }
    virtual float IconEnterScale() const { return 1.5f; }
    virtual float IconLeaveScale() const { return 0.8f; }
    virtual void OnPlayerEnter() {}
    virtual void OnLeave() {}

    void SetRing(float angle);
    void ShowIcon(bool shown);
    void PlayParticle();
    // The player that stood in the volume last (the reward's place).
    GameObject* LastPlayer() const { return m_Player.Get(); }

    ParticleSystem* m_Particle = nullptr;

public:
    // The font the time labels are written in (the forms' main font, handed
    // down when the forms' fonts are loaded).
    static void SetLabelFont(const std::string& font, const std::string& material);
    // Writes `text` into `label` in that font.
    static void WriteLabel(TextMesh* label, const std::string& text);
    // The label text of `key` with the time of `seconds`: "Ad.UnlockStorage" and 90 -> "... 1 : 30".
    static std::string TimeLabelText(const std::string& key, int seconds);
    // "1 : 30" for 90 seconds.
    static std::string TimeText(int seconds);

private:
    void RequestVideo();
    float m_RequestTimer = 0;
    Ref<GameObject> m_Player;
};

}  // namespace sk::game
