#pragma once
// How an item of an upgrade panel looks, the same on every panel:
// - its line says what it does, with the value now and the one it buys
//   ("Carry 6 > 10"), "Hired" once hired, "Carry 14 (max)" when nothing is left;
// - an item the purse cannot pay is greyed (its "TooDear" child covers the
//   button's colour under the coin and the price), and its "VideoButton"
//   mark shows beside the price only when a video offers the item instead.
//   An item that offers nothing when too dear shows no video mark: a press
//   on it only shakes.
#include <functional>
#include <optional>
#include <string>

namespace sk {
class Button;
}

namespace sk::game {

struct PanelItem {
    using Lookup = std::function<std::string(const std::string&)>;

    // The line under an item's caption. `doesKey` names what the item does,
    // written with {0} for the value now and {1} for the value it buys; a
    // hired item reads "Hired", a family with nothing left its words for the
    // value now in the "UI.Upgrade.Max" format ("Carry 14 (max)").
    // `lookup` turns a text key into the player's language.
    static std::string Line(const Lookup& lookup, const std::string& doesKey, const std::string& current,
                            const std::optional<std::string>& next, bool hired);
    // A value as the lines show it: 0.35, 10, 2.5.
    static std::string Number(double value);
    // A text key in the player's language (the key itself when it has no text).
    static std::string Translate(const std::string& key);

    // Writes the item's line into its "Info" label: a child of the button, or
    // of the card that holds the button (the line stays when the button hides).
    static void ShowLine(Button* button, const std::string& text);
    // The line of a hire item: what it does, or "Hired".
    static void ShowHire(Button* button, const std::string& doesKey, bool hired);
    // The line of a level item: "{now} > {next}", or "{now} (max)" without a next tier.
    static void ShowLevel(Button* button, const std::string& doesKey, double now, std::optional<double> next);

    // Greys the item while it is too dear and shows its video mark then, if
    // `videoOffered`; both go when the purse can pay.
    static void ShowTooDear(Button* button, bool tooDear, bool videoOffered);
    // What the item shows now (for checks): greyed, and with its video mark.
    static bool ShownTooDear(const Button* button);
    static bool ShownVideoMark(const Button* button);
};

}  // namespace sk::game
