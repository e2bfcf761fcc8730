/*
 * Turns standing on a fixture into a request for a video, and a watched video into a reward.
 * OnTriggerEnter zeroes the timer, OnTriggerStay adds to it and paints the ring, and at
 * ProgressLength RequestVideo hands the ad service a callback that calls the kind's Reward. The
 * label helpers share one font, which applies to labels written after SetLabelFont.
 */
#include "game/store/AdComponentBase.h"

#include <fmt/format.h>

#include "engine/content/Localization.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "game/services/ADComponent.h"
#include "game/services/GameEntry.h"

namespace sk::game {

namespace {
struct LabelFont {
    std::string font, material;
};
LabelFont& TheLabelFont() {
    static LabelFont f;
    return f;
}

// The player is recognised by the object's exact name, so renaming that object stops the fixtures
// from counting.
bool IsPlayer(const Collider& c) { return c.gameObject().name() == "Player"; }
}  // namespace

bool AdComponentBase::Shown() const {
    GameObject* icon = VideoIcon.Get();
    return icon && icon->ActiveSelf();
}

void AdComponentBase::Awake() {
    if (GameObject* holder = ParticleSystemObject.Get()) {
        m_Particle = holder->GetComponent<ParticleSystem>();
        if (!m_Particle) {
            m_Particle = holder->AddComponent<ParticleSystem>();
            m_Particle->PlayOnAwake = false;
        }
    }
    // Comes last, so that a kind's Init already finds m_Particle set when there is a holder for
    // it.
    Init();
}

void AdComponentBase::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    m_Player = &other.gameObject();
    m_RequestTimer = 0;
    if (GameObject* icon = VideoIcon.Get()) DOScale(icon->transform(), IconEnterScale(), 0.5f);
    if (MeshRenderer* ring = ProgressbarRenderer.Get())
        if (GameObject* holder = ring->gameObject().parent()) {
            // Faces the player but stays upright.
            Transform& t = holder->transform();
            t.LookAt(other.gameObject().transform().Position());
            Vector3 e = t.EulerAngles();
            t.SetEulerAngles({0, e.y, e.z});
        }
    OnPlayerEnter();
}

void AdComponentBase::OnTriggerStay(Collider& other) {
    if (!IsPlayer(other)) return;
    // A blocked fixture keeps the time it had, and the count goes on from there once the block
    // ends.
    if (m_RequestTimer < 0 || Blocked()) return;
    m_Player = &other.gameObject();
    m_RequestTimer += Engine::Get().clock().FixedDeltaTime();
    // The angle shrinks as time passes: at 0.5 s of 2 s it is 0.75 times 361, or 270.75.
    SetRing((1 - m_RequestTimer / ProgressLength) * FullRingAngle);
    if (m_RequestTimer >= ProgressLength) {
        // Set before the request and kept until the player enters again, so later steps cannot ask
        // twice, even if no ad service was found.
        m_RequestTimer = -1;
        RequestVideo();
    }
}

void AdComponentBase::OnTriggerExit(Collider& other) {
    if (!AnyColliderLeaves() && !IsPlayer(other)) return;
    SetRing(FullRingAngle);
    if (GameObject* icon = VideoIcon.Get()) DOScale(icon->transform(), IconLeaveScale(), 0.5f);
    OnLeave();
}

void AdComponentBase::RequestVideo() {
    if (!GameEntry::AD.Need()) return;
    // The answer may come long after, or never; the fixture may be gone by then.
    Ref<AdComponentBase> self(this);
    GameEntry::AD->PlayVideo(ADResultCallbacks([self](const ADResult& r) {
        if (r.Code != 0) return;
        if (AdComponentBase* fixture = self.Get()) fixture->Reward();
    }));
}

void AdComponentBase::SetRing(float angle) {
    if (MeshRenderer* ring = ProgressbarRenderer.Get()) ring->SetFloat("_Angle", angle);
}

void AdComponentBase::ShowIcon(bool shown) {
    if (GameObject* icon = VideoIcon.Get()) icon->SetActive(shown);
}

void AdComponentBase::PlayParticle() {
    if (m_Particle) m_Particle->Play(true);
}

void AdComponentBase::SetLabelFont(const std::string& font, const std::string& material) {
    TheLabelFont() = {font, material};
}

void AdComponentBase::WriteLabel(TextMesh* label, const std::string& text) {
    if (!label) return;
    label->Text = text;
    const LabelFont& f = TheLabelFont();
    // With no font set, the label keeps its own.
    if (!f.font.empty()) {
        label->FontName = f.font;
        label->FontMaterialName = f.material;
    }
}

std::string AdComponentBase::TimeText(int seconds) {
    // 65 seconds split into 1 and 5, padded to "1 : 05". Hours are not split off, so 3600 reads
    // "60 : 00".
    return fmt::format("{0} : {1}", seconds / 60, fmt::format("{:02}", seconds % 60));
}

std::string AdComponentBase::TimeLabelText(const std::string& key, int seconds) {
    // Without a localization service the key itself becomes the text, and a key that has no {0}
    // comes back without the time.
    std::string format = GameEntry::Localization.Need() ? GameEntry::Localization->GetString(key) : key;
    std::string time = TimeText(seconds);
    // The text is the translators'; only its {0} is filled, any other brace stays as written.
    if (auto at = format.find("{0}"); at != std::string::npos) return format.replace(at, 3, time);
    return format;
}

}  // namespace sk::game
