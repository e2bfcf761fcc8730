/*
 * Recomputes the marker's height from the fixed rest position each frame, so offsets do not add
 * up; at the default speed one bob takes about 79 frames.
 */
#include "game/guide/GuideArrowComponent.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace sk::game {

void GuideArrowComponent::Awake() { m_RestPosition = transform().LocalPosition(); }

void GuideArrowComponent::Update() {
    m_Phase += Speed;
    transform().SetLocalPosition(m_RestPosition + Vector3{0, S * std::cos(m_Phase), 0});
}

}  // namespace sk::game
