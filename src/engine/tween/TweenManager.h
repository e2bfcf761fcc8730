#pragma once
// Owns every tween and steps them once a frame in the tween phase, in game
// time (the clock's scaled frame time). There is one manager per engine; the
// newest one is the current one that the shortcuts of platform/Tween.h use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenCore.h"

namespace sk {

class Engine;
class Object;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager* Current();

    // Steps this manager in the engine's tween phase from now on.
    void AttachTo(Engine& engine);
    void Detach();

    // Advances every playing tween by `deltaSeconds` of game time.
    void Update(float deltaSeconds);

    // The operations below act on top-level tweens and sequences (a tween
    // inside a sequence is reached through its sequence) and return how many
    // they touched.
    void PauseAll();
    void PlayAll();
    int Pause(const std::string& id);
    int Play(const std::string& id);
    int Kill(const std::string& id, bool complete = false);
    // Every tween whose target is `target`, and every sequence that holds one.
    int KillTarget(const Object* target, bool complete = false);
    void KillAll();
    // Live top-level tweens and sequences (a sequence counts once).
    size_t ActiveCount() const;

    // Used by the shortcuts: takes ownership and hands back the handle.
    Tween Add(std::unique_ptr<detail::TweenCore> core);
    Sequence AddSequence();
    // The live tween in `slot` if it still has `serial`.
    detail::TweenCore* Find(uint32_t slot, uint32_t serial) const;

    // Handle operations.
    void KillTree(detail::TweenCore* core);
    void CompleteNow(detail::TweenCore* core);
    // Marks `child` as driven by a sequence.
    void Nest(detail::TweenCore* child, detail::TweenCore* sequence);

private:
    struct Slot {
        std::unique_ptr<detail::TweenCore> core;
        uint32_t serial = 0;
    };
    template <class Fn>
    int ForEachTopLevel(Fn&& fn);
    uint32_t AcquireSlot();
    void Collect();
    void FreeTree(detail::TweenCore* core);

    std::vector<Slot> m_Slots;     // slot 0 stays empty so a default handle is stale
    std::vector<uint32_t> m_Free;
    std::vector<uint32_t> m_Order;  // top-level tweens in the order they were made
    bool m_Dirty = false;  // something was killed or nested since the last collect
    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;
};

}  // namespace sk
