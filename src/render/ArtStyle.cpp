/*
 * Turns the style JSON into role prefixes, look sets and level palettes, and answers lookups on
 * them. Load reads the text, and Parse fills a fresh ArtStyle that replaces the current one only
 * at the end, so a rejected document leaves the former values in force. The readers overwrite just
 * the fields whose keys are present. For a figure, the set name from RoleFor goes into Look
 * together with a seed, while Palette goes by scene name.
 */
#include "render/ArtStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sk::render {

namespace {

using nlohmann::json;

bool ReadColor(const json& obj, const char* key, Color& out, std::string* error) {
    auto it = obj.find(key);
    // A missing key counts as success and leaves the target untouched, which is how defaults and
    // inherited values survive.
    if (it == obj.end()) return true;
    if (!it->is_string() || it->get<std::string>().size() != 7 || it->get<std::string>()[0] != '#') {
        if (error) *error = std::string("\"") + key + "\" must be a colour \"#RRGGBB\"";
        return false;
    }
    unsigned v = 0;
    // Drops the '#' and reads the rest in base 16, so "#3d7be8" becomes 0x3d7be8.
    std::istringstream(it->get<std::string>().substr(1)) >> std::hex >> v;
    out = Color::Hex(v);
    return true;
}

bool ReadFigure(const json& j, FigureLook& f, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = "a figure look must be an object";
        return false;
    }
    // The chain stops at the first bad colour, so the error names that one. Fields before it are
    // already written, so a caller must discard the look on false.
    bool ok = ReadColor(j, "skin", f.Skin, error) && ReadColor(j, "hair", f.Hair, error) &&
              ReadColor(j, "shirt", f.Shirt, error) && ReadColor(j, "pants", f.Pants, error) &&
              ReadColor(j, "shoes", f.Shoes, error) && ReadColor(j, "hatColor", f.HatColor, error) &&
              ReadColor(j, "apron", f.ApronColor, error) && ReadColor(j, "sash", f.SashColor, error);
    if (!ok) return false;
    f.Hat = j.value("hat", f.Hat);
    // The key does two jobs: its presence puts the apron on, and its value is the colour read
    // above. The sash works the same way.
    f.Apron = j.contains("apron");
    f.Sash = j.contains("sash");
    f.Build = j.value("build", f.Build);
    return true;
}

bool ReadPalette(const json& j, LevelPalette& p, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = "a level palette must be an object";
        return false;
    }
    bool ok = ReadColor(j, "floor", p.FloorA, error) && ReadColor(j, "floorAlt", p.FloorB, error) &&
              ReadColor(j, "wall", p.Wall, error) && ReadColor(j, "wallTrim", p.WallTrim, error) &&
              ReadColor(j, "shelf", p.Shelf, error) && ReadColor(j, "shelfTrim", p.ShelfTrim, error) &&
              ReadColor(j, "crate", p.Crate, error) && ReadColor(j, "crateSlat", p.CrateSlat, error) &&
              ReadColor(j, "counter", p.Counter, error) && ReadColor(j, "counterTop", p.CounterTop, error) &&
              ReadColor(j, "vending", p.Vending, error) && ReadColor(j, "background", p.Background, error);
    if (!ok) return false;
    if (auto g = j.find("goods"); g != j.end()) {
        if (!g->is_object()) {
            if (error) *error = "\"goods\" must be an object";
            return false;
        }
        p.Goods.Model = g->value("model", p.Goods.Model);
        if (!ReadColor(*g, "band", p.Goods.Band, error)) return false;
        if (auto c = g->find("colors"); c != g->end()) {
            if (!c->is_array() || c->empty()) {
                if (error) *error = "\"goods.colors\" must be a list of colours";
                return false;
            }
            // Cleared so that a level's own list replaces the colours copied from the default
            // palette instead of adding to them.
            p.Goods.Colors.clear();
            for (const json& one : *c) {
                Color col;
                // ReadColor looks values up by key, so the bare list entry is wrapped in an object
                // with one key.
                json wrap = {{"c", one}};
                if (!ReadColor(wrap, "c", col, error)) return false;
                p.Goods.Colors.push_back(col);
            }
        }
    }
    return true;
}

}  // namespace

bool ArtStyle::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!Parse(ss.str(), error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

bool ArtStyle::Parse(const std::string& text, std::string* error) {
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    ArtStyle next;
    // Roles are read leniently: an entry that is not a string is skipped, whereas a bad figure or
    // palette rejects the whole document.
    if (auto roles = doc.find("roles"); roles != doc.end() && roles->is_object())
        for (auto& [name, set] : roles->items())
            if (set.is_string()) next.m_Roles.emplace_back(name, set.get<std::string>());
    // Longer names first, so "VipCustomer" is not taken for a "Customer".
    std::sort(next.m_Roles.begin(), next.m_Roles.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    if (auto figs = doc.find("figures"); figs != doc.end() && figs->is_object()) {
        for (auto& [set, looks] : figs->items()) {
            std::vector<FigureLook> list;
            // A set written as a single object is treated as a list of one.
            const json arr = looks.is_array() ? looks : json::array({looks});
            for (const json& l : arr) {
                FigureLook f;
                std::string why;
                if (!ReadFigure(l, f, &why)) {
                    if (error) *error = "figures." + set + ": " + why;
                    return false;
                }
                list.push_back(f);
            }
            // An empty list is not stored, so Look falls back to the default look for that set.
            if (!list.empty()) next.m_Figures[set] = std::move(list);
        }
    }
    if (auto levels = doc.find("levels"); levels != doc.end() && levels->is_object()) {
        std::string why;
        // Read ahead of the loop because each level starts as a copy of it. A level that gives
        // only "wall" keeps the default floor, shelves and goods.
        if (auto d = levels->find("default"); d != levels->end() && !ReadPalette(*d, next.m_Default, &why)) {
            if (error) *error = "levels.default: " + why;
            return false;
        }
        for (auto& [name, pal] : levels->items()) {
            if (name == "default") continue;
            LevelPalette p = next.m_Default;
            if (!ReadPalette(pal, p, &why)) {
                if (error) *error = "levels." + name + ": " + why;
                return false;
            }
            next.m_Levels[name] = p;
        }
    }
    *this = std::move(next);
    return true;
}

// The first match wins, and the list is sorted longest first. With prefixes "Staff" and
// "StaffChef", the name "StaffChef_2" gets the set of the longer one. An empty prefix sorts last
// and matches whatever is left.
std::string ArtStyle::RoleFor(const std::string& objectName) const {
    for (const auto& [prefix, set] : m_Roles)
        if (objectName.compare(0, prefix.size(), prefix) == 0) return set;
    return "";
}

const FigureLook& ArtStyle::Look(const std::string& role, unsigned seed) const {
    auto it = m_Figures.find(role);
    if (it == m_Figures.end() || it->second.empty()) return m_DefaultLook;
    // Equal seeds give equal looks: in a set of 3, seed 7 picks index 1. The check above keeps the
    // divisor from being zero.
    return it->second[seed % it->second.size()];
}

// The reference points into this object, and a successful Parse replaces what is behind it, so do
// not hold it across a reload.
const LevelPalette& ArtStyle::Palette(const std::string& sceneName) const {
    auto it = m_Levels.find(sceneName);
    return it == m_Levels.end() ? m_Default : it->second;
}

}  // namespace sk::render
