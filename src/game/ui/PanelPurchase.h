#pragma once
// How the upgrade panels sell an item, one set of rules for all of them:
// - with money: the purse is charged first and the item is granted only when
//   the charge went through. A refused charge grants nothing and leaves the
//   item shown too dear;
// - an item is too dear while the purse on screen or the balance behind it
//   is short of the price: while the purse counts down from a purchase it
//   shows more than it holds, and the item must not look payable then;
// - for a rewarded video, while the purse is short: the item is granted when
//   the host answers that the video was watched, whether or not the panel is
//   still open then. A grant therefore holds values and handles (the store
//   world, the player), never the panel; the panel is rebuilt afterwards only
//   if it still exists.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {
class Button;
}

namespace sk::game {

class CharacterComponent;
class ShoppingGame;

struct PanelPurchase {
    // How the purse shows a payment: counting down over a second, or at once.
    enum class Shown { Counted, AtOnce };
    enum class Result {
        Bought,          // charged and granted
        Refused,         // the purse refused the charge; nothing granted
        TooDear,         // short of money and the item offers no video
        VideoRequested,  // granted later, when the host answers
        Unavailable,     // no purse or no ad service; nothing happened
    };

    struct Item {
        const char* Panel = "";          // the panel's name, for the log
        int64_t Price = 0;
        Button* ItemButton = nullptr;    // carries the item's video marker
        bool VideoWhenTooDear = true;    // the cashier offers nothing when too dear
        Shown Pay = Shown::Counted;
    };

    using Grant = std::function<void()>;

    // Whether the purse cannot pay `price`: the purse the player sees or the
    // balance behind it is short. A missing purse pays nothing.
    static bool TooDear(const CharacterComponent* purse, int64_t price);

    // Paints a panel's two tab buttons: the open one in the panels' orange
    // with white letters, the other pale with brown letters.
    static void ShowTabs(Button* tab1, Button* tab2, bool secondOpen);

    // Shakes an item sideways for a moment (0.4 s): the answer to a press on
    // an item the purse cannot pay that offers nothing instead. A shake that
    // is still running ends at rest first, so presses never walk the item off.
    static void Shake(Button* button);
    static constexpr float ShakeSeconds = 0.4f;

    // Sells `item`: money when the purse covers it, else a video when the
    // item offers one. `grant` runs once the item is earned; `rebuild` right
    // after it (it checks for itself whether the panel is still there). An
    // item too dear without a video shakes.
    static Result Buy(CharacterComponent* purse, const Item& item, Grant grant, Grant rebuild);
    // Asks for a rewarded video whatever the purse holds (the video-only items).
    static Result WatchVideo(const char* panel, Grant grant, Grant rebuild);

    // A grant that runs `apply` on the store world it was made for, if that
    // store is still loaded when the grant comes; otherwise the reward is
    // dropped with a warning (its level is gone).
    static Grant ForStore(ShoppingGame& store, std::function<void(ShoppingGame&)> apply);

    // Writes one of the level's upgrade values under `key` (already formatted
    // with the level) and saves them all.
    static void SaveUpgradeValue(ShoppingGame& store, const std::string& key, double value);

    // A rebuild of `panel` that does nothing once the panel was destroyed.
    template <class Panel>
    static Grant RebuildOf(Panel& panel) {
        Ref<Component> handle(&panel);
        return [handle] {
            if (auto* p = dynamic_cast<Panel*>(handle.Get())) p->InitData();
        };
    }
};

}  // namespace sk::game
