#pragma once
// Base of the game modes the main procedure runs.
#include "game/model/GameMode.h"

namespace sk::game {

class GameBase {
public:
    virtual ~GameBase() = default;
    virtual GameMode Mode() const = 0;
    bool GameOver = false;
    virtual void Initialize();
    virtual void Shutdown();
    virtual void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

private:
    int m_ShowSuccess = 0, m_ShowFailure = 0;
};

class DefaultGame : public GameBase {
public:
    GameMode Mode() const override { return GameMode::Default; }
};

}  // namespace sk::game
