/*
 * Reads colours from content and keeps the registry of materials by name. Get, Find and Define
 * share one map, and callers share ownership of what it holds, so recolouring through Define
 * reaches every holder of that material. The colour reader reports a malformed value to the
 * context and leaves the target unchanged.
 */
#include "engine/scene3d/Material.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>

namespace sk {

namespace {
std::map<std::string, std::shared_ptr<Material>>& Registry() {
    static std::map<std::string, std::shared_ptr<Material>> r;
    return r;
}

bool ParseHexColor(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Checked up front because strtoul would accept signs or spaces and stop quietly at a bad
    // digit. The cast is needed since isxdigit is undefined for negative char values.
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    // Two digits make one channel: "#FF8000" gives 1, 128 / 255 (about 0.502) and 0, with alpha 1.
    auto byte = [&](size_t at) { return std::strtoul(s.substr(at, 2).c_str(), nullptr, 16) / 255.0f; };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
}
}  // namespace

bool ReadValue(const nlohmann::json& j, Color& out, ReadContext& c) {
    if (j.is_string()) {
        if (ParseHexColor(j.get<std::string>(), out)) return true;
        c.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + j.get<std::string>() + "\"");
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // The fourth entry stays 1 when only three numbers are given, so such a colour is opaque.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                c.Error("expected a number in the colour, got " + JsonTypeName(j[i]));
                return false;
            }
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    c.Error("expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\", got " + JsonTypeName(j));
    return false;
}

namespace Materials {
std::shared_ptr<Material> Get(const std::string& name) {
    auto& r = Registry();
    auto it = r.find(name);
    if (it != r.end()) return it->second;
    auto m = std::make_shared<Material>(name);
    r[name] = m;
    return m;
}

std::shared_ptr<Material> Find(const std::string& name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::shared_ptr<Material> Define(const std::string& name, Color color) {
    auto& r = Registry();
    auto it = r.find(name);
    if (it != r.end()) {
        // Renderers already holding it see the new colour.
        it->second->Color = color;
        return it->second;
    }
    auto m = std::make_shared<Material>(name, color);
    r[name] = m;
    return m;
}

// Only the registry's share is dropped: a renderer keeps its material, but a later Get of that
// name makes a new, separate one.
void Clear() { Registry().clear(); }
}  // namespace Materials

}  // namespace sk
