/*
 * Pays out a pile of money for a watched video and puts the pile back after a rest. Reward credits
 * the player, passes the models' positions to the ParticleManager, hides the pile with its label
 * and ring, and sets m_RestTimer to 0. Update counts that timer up and calls ResetPile, which
 * undoes the hiding and returns the timer to -1, the value for not resting.
 */
#include <fmt/format.h>
#include "game/store/AdMoneyComponent.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "game/services/Extensions.h"
#include "game/services/GameEntry.h"
#include "game/services/IStoreContext.h"
#include "game/store/CharacterComponent.h"
#include "game/store/MoneyPileComponent.h"
#include "game/store/ParticleManager.h"
#include "game/model/MoneyLedger.h"

namespace sk::game {

void AdMoneyComponent::Init() {
    if (TextMesh* label = MoneyLabel.Get()) label->Text = fmt::format("+{}", Extensions::FormatNumber(Money, 1));
    // The solid block of the pile: on the fixture, or (one collider of a kind
    // to an object) on the pile under it.
    std::vector<BoxCollider*> boxes;
    gameObject().GetComponentsInChildren<BoxCollider>(boxes, true);
    // Trigger boxes are passed over, so switching m_Solid off later leaves them working. The first
    // solid box found is taken; with none, m_Solid is not set.
    for (BoxCollider* box : boxes)
        if (!box->IsTrigger) {
            m_Solid = box;
            break;
        }
}

void AdMoneyComponent::Reward() {
    GameObject* player = LastPlayer();
    Vector3 at = player ? player->transform().Position() : gameObject().transform().Position();
    ShowIcon(false);
    m_RestTimer = 0;
    // Stays false without a store, without a player or when AddMoney refuses; the ledger gets an
    // entry only when the purse took the money.
    bool paid = false;
    if (IStoreContext* store = GameEntry::Store)
        if (CharacterComponent* purse = store->Player())
            if (purse->AddMoney(Money)) {
                MoneyLedger::Reward(Money);
                paid = true;
            }
    ParticleManager* pm = GameEntry::ParticleManager;
    if (GameObject* pile = MoneyPile.Get()) {
        const auto& models = pile->Children();
        std::vector<Vector3> from;
        // The bound is inclusive, so at most MaxIconIndex + 1 models are looked at, fewer if the
        // pile has fewer children.
        for (size_t i = 0; i < models.size() && i <= static_cast<size_t>(MoneyPileComponent::MaxIconIndex); ++i)
            if (models[i]->IsAlive() && models[i]->ActiveSelf()) from.push_back(models[i]->transform().Position());
        if (pm) pm->ShowUIMoney(from, paid ? Money : 0);
        pile->SetActive(false);
    }
    if (TextMesh* label = MoneyLabel.Get()) label->gameObject().SetActive(false);
    if (MeshRenderer* ring = ProgressbarRenderer.Get()) ring->gameObject().SetActive(false);
    if (Collider* solid = m_Solid.Get()) solid->SetEnabled(false);
    if (pm) {
        pm->ShowUIMoneyLabel(at, Money);
        pm->AddMoney(Money);
    }
}

void AdMoneyComponent::Update() {
    if (m_RestTimer < 0) return;
    m_RestTimer += Time::deltaTime();
    // The comparison is strict: with 5 s and steps of 1 s the timer reads 5 on the fifth step and
    // the pile returns on the sixth.
    if (m_RestTimer > ResetInterval) ResetPile();
}

void AdMoneyComponent::ResetPile() {
    MoneyIndex = 0;
    m_RestTimer = -1;
    if (GameObject* pile = MoneyPile.Get()) {
        for (auto& model : pile->Children()) model->SetActive(true);
        pile->SetActive(true);
    }
    ShowIcon(true);
    if (TextMesh* label = MoneyLabel.Get()) label->gameObject().SetActive(true);
    if (MeshRenderer* ring = ProgressbarRenderer.Get()) ring->gameObject().SetActive(true);
    PlayParticle();
    if (Collider* solid = m_Solid.Get()) solid->SetEnabled(true);
}

}  // namespace sk::game
