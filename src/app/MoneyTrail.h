#pragma once
// A diagnostic record of the money the save holds, for tests that kill a run
// and look at what survived. Just before each end-of-frame commit of the save
// one line is appended:
//
//   <frame> <level> <purse> <desk> <tills> <plates> <net> <capacity> <charge> <unlocked> <upgrades>
//
// frame: frames stepped so far, the one being committed included (a commit
// of its own, as on the way out, repeats the frame); level, purse
// (the balance) and desk: what the commit is about to save; tills and plates:
// the vending tills and the money paid into unfinished plates, which the save
// does not hold; net: the money journal's sales and rewards less purchases
// since the run began; capacity and charge: the player's carrying capacity
// and charge speed (bought upgrades the save keeps apart); unlocked: the level's unlocked function ids in the
// order the game keeps them, joined by ',' ("-" for none); upgrades: the
// level's upgrade items as compact JSON. Nothing is written while no store
// is open (start-up, between levels).
//
// Each line is one write() to a file opened for appending, so a run killed at
// any moment leaves every line it wrote whole, and the line of a frame is on
// disk before that frame's commit begins: the save then holds the last line
// or, when the kill fell inside that commit, the line before.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace sk {
class SettingsStore;
}

namespace sk::game {

class ShoppingGame;
class UnlockFunctionComponent;
class VendingMachineComponent;

class MoneyTrail {
public:
    // Truncates `path`; false with the reason when it cannot be opened.
    bool Open(const std::string& path, std::string* error);
    ~MoneyTrail();
    MoneyTrail() = default;
    MoneyTrail(const MoneyTrail&) = delete;
    MoneyTrail& operator=(const MoneyTrail&) = delete;

    // Writes before every commit of `store` until Detach().
    void AttachTo(SettingsStore& store);
    void Detach();
    // The frame being stepped (set before each frame).
    void SetFrame(int64_t frame) { m_Frame = frame; }

    // The line for the store as it stands now, without the frame; empty
    // while no store is open.
    std::string Describe();

private:
    void Note();

    int m_Fd = -1;
    int64_t m_Frame = 0;
    SettingsStore* m_Store = nullptr;
    // The level's tills and plates, found once per level: the level makes
    // them all as it loads.
    Ref<ShoppingGame> m_World;
    std::vector<Ref<VendingMachineComponent>> m_Tills;
    std::vector<Ref<UnlockFunctionComponent>> m_Plates;
};

}  // namespace sk::game
