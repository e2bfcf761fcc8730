/*
 * Composes the text of an upgrade item and switches its price marks. ShowHire and ShowLevel turn
 * their values into text, let Line choose the wording through Translate, and hand the result to
 * ShowLine. Labels and marks are found by child name at each call, and a missing one is skipped,
 * so panels may leave parts out.
 */
#include "game/ui/PanelItem.h"

#include <fmt/format.h>

#include "engine/content/Localization.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIElements.h"
#include "game/services/GameEntry.h"

namespace sk::game {

namespace {

// Fills {0} and {1} in one pass, so a value that itself reads "{1}" stays as it is.
std::string Fill(const std::string& format, const std::string& first, const std::string& second) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // Near the end of the format fewer than three characters are compared, which cannot match,
        // so a stray "{" is copied as it is.
        if (format.compare(i, 3, "{0}") == 0 || format.compare(i, 3, "{1}") == 0) {
            out += format[i + 1] == '0' ? first : second;
            // Together with the loop's own step this passes the three characters of the
            // placeholder.
            i += 2;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Looks at direct children only and returns the first with that name.
GameObject* Child(const Button* button, const char* name) {
    if (!button) return nullptr;
    for (auto& child : button->gameObject().Children())
        if (child->name() == name) return child.get();
    return nullptr;
}

void Show(const Button* button, const char* name, bool shown) {
    if (GameObject* child = Child(button, name)) child->SetActive(shown);
}

bool Shown(const Button* button, const char* name) {
    GameObject* child = Child(button, name);
    // Asks for the child's own flag, so the answer does not depend on whether the panel around it
    // is open.
    return child && child->ActiveSelf();
}

}  // namespace

std::string PanelItem::Line(const Lookup& lookup, const std::string& doesKey, const std::string& current,
                            const std::optional<std::string>& next, bool hired) {
    if (hired) return lookup("UI.Upgrade.Hired");
    const std::string does = lookup(doesKey);
    if (next) return Fill(does, current, *next);
    // At the top the item keeps its own words and unit, with its value now
    // ("Every 1s (max)", not a bare "Max 1"): the part before " > ".
    const size_t arrow = does.find(" > ");
    // Both placeholders take the current value, whichever one stands in the kept part. "Carry {0}
    // > {1}" at 14 is cut to "Carry {0}" and becomes "Carry 14"; a max format of "{0} (max)" then
    // gives "Carry 14 (max)".
    const std::string now = Fill(arrow == std::string::npos ? does : does.substr(0, arrow), current, current);
    return Fill(lookup("UI.Upgrade.Max"), now, "");
}

// Six significant digits without trailing zeros: 10.0 reads "10", but 1234567 reads "1.23457e+06".
std::string PanelItem::Number(double value) { return fmt::format("{:g}", value); }

std::string PanelItem::Translate(const std::string& key) {
    return GameEntry::Localization && GameEntry::Localization->HasRawString(key) ? GameEntry::Localization->GetString(key)
                                                                                  : key;
}

void PanelItem::ShowLine(Button* button, const std::string& text) {
    if (!button) return;
    // A label inside the button wins; the card around it is searched only when the button has
    // none.
    Transform* info = button->transform().Find("Info");
    if (!info) {
        Transform* card = button->transform().Parent();
        info = card ? card->Find("Info") : nullptr;
    }
    if (Text* label = info ? info->gameObject().GetComponent<Text>() : nullptr) label->Value = text;
}

void PanelItem::ShowHire(Button* button, const std::string& doesKey, bool hired) {
    // The next value is an empty string, not an absent one: an absent one would make Line use the
    // "max" wording for a worker who can still be hired.
    ShowLine(button, Line(Translate, doesKey, "", std::string(), hired));
}

void PanelItem::ShowLevel(Button* button, const std::string& doesKey, double now, std::optional<double> next) {
    ShowLine(button, Line(Translate, doesKey, Number(now), next ? std::optional(Number(*next)) : std::nullopt, false));
}

void PanelItem::ShowTooDear(Button* button, bool tooDear, bool videoOffered) {
    Show(button, "TooDear", tooDear);
    // The mark needs both conditions, so it goes out together with the grey cover once the item
    // can be paid.
    Show(button, "VideoButton", tooDear && videoOffered);
}

bool PanelItem::ShownTooDear(const Button* button) { return Shown(button, "TooDear"); }
bool PanelItem::ShownVideoMark(const Button* button) { return Shown(button, "VideoButton"); }

}  // namespace sk::game
