/*
 * Turns JSON values into C++ values and collects readable errors on the way. Each reader checks
 * the JSON type first; on a mismatch it records an error at the context's current path, returns
 * false and leaves its target unchanged. Loading can therefore carry on past a bad field and
 * report several errors in one go. The path is whatever the callers have pushed so far, so pushes
 * and pops must stay balanced.
 */
#include "engine/core/Reflect.h"

#include <cmath>
#include <limits>

namespace sk {

// The pushed parts carry their own punctuation, so joining is enough: ".items" and "[2]" give
// "$.items[2]".
std::string ReadContext::JsonPath() const {
    std::string p = "$";
    for (auto& s : m_Path) p += s;
    return p;
}

void ReadContext::Error(const std::string& what) { ErrorAt(JsonPath(), what); }

namespace {
// Content can hold anything, a 100 MB name included; a message quotes at most this much of it.
std::string Capped(const std::string& text, size_t most) {
    // The full size is added so that a cut is visible: 300 bytes with a limit of 256 give the
    // first 256 bytes and "... (300 bytes)". The limit counts bytes, not characters.
    return text.size() <= most ? text : text.substr(0, most) + "... (" + std::to_string(text.size()) + " bytes)";
}
}  // namespace

// Takes the path as an argument because a pending reference is settled after its place in the tree
// was popped; AddPending saved the path text for this. The parts are capped separately, so a huge
// file name or path can't crowd out the message itself.
void ReadContext::ErrorAt(const std::string& jsonPath, const std::string& what) {
    m_Errors.push_back(Capped(m_File, 256) + ": " + Capped(jsonPath, 256) + ": " + Capped(what, 400));
}

bool IsObjectPath(const std::string& path) {
    if (path.empty() || path.size() > kMaxObjectPath || path.front() == '/' || path.back() == '/') return false;
    // Two slashes in a row would mean an empty name between them; the check above covers an empty
    // name at either end.
    if (path.find("//") != std::string::npos) return false;
    // Unsigned, because where char is signed the bytes of non-ASCII UTF-8 text would be negative
    // and fail the control character test.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string JsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "an integer";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

bool ReadValue(const nlohmann::json& j, bool& out, ReadContext& c) {
    if (!j.is_boolean()) { c.Error("expected true or false, got " + JsonTypeName(j)); return false; }
    out = j.get<bool>();
    return true;
}

// Accepts only numbers stored as integers, so 1.0 is refused although its value is whole. `what`
// describes the wanted type in the messages.
template <class I>
static bool ReadInteger(const nlohmann::json& j, I& out, ReadContext& c, const char* what) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // The library counts unsigned numbers as integers too, so they are picked out here. Read
        // as int64_t, a value above its maximum would wrap to a negative one. For int32_t,
        // 3000000000 exceeds 2147483647 and is refused.
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
                c.Error(std::string("expected ") + what + ", the value is too large");
                return false;
            }
            out = static_cast<I>(u);
            return true;
        }
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) {
            c.Error(std::string("expected ") + what + ", the value is out of range");
            return false;
        }
        out = static_cast<I>(v);
        return true;
    }
    c.Error(std::string("expected ") + what + ", got " + JsonTypeName(j));
    return false;
}

bool ReadValue(const nlohmann::json& j, int32_t& out, ReadContext& c) {
    return ReadInteger(j, out, c, "a 32-bit integer");
}
bool ReadValue(const nlohmann::json& j, int64_t& out, ReadContext& c) {
    return ReadInteger(j, out, c, "a 64-bit integer");
}
bool ReadValue(const nlohmann::json& j, double& out, ReadContext& c) {
    if (!j.is_number()) { c.Error("expected a number, got " + JsonTypeName(j)); return false; }
    out = j.get<double>();
    return true;
}
// Goes through the double reader, so integers are accepted here as well and the error text is the
// same.
bool ReadValue(const nlohmann::json& j, float& out, ReadContext& c) {
    double d = 0;
    if (!ReadValue(j, d, c)) return false;
    out = static_cast<float>(d);
    return true;
}
bool ReadValue(const nlohmann::json& j, std::string& out, ReadContext& c) {
    if (!j.is_string()) { c.Error("expected a string, got " + JsonTypeName(j)); return false; }
    out = j.get<std::string>();
    return true;
}

// Needs exactly `n` numbers. When a later element is no number the earlier ones are already
// written to `out`, so callers pass a local buffer and copy it only on success.
static bool ReadFloats(const nlohmann::json& j, float* out, size_t n, ReadContext& c, const char* what) {
    if (!j.is_array() || j.size() != n) {
        c.Error(std::string("expected ") + what + ", got " + JsonTypeName(j));
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            c.Error(std::string("expected ") + what + ", element " + std::to_string(i) + " is " + JsonTypeName(j[i]));
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

bool ReadValue(const nlohmann::json& j, Vector2& out, ReadContext& c) {
    float f[2];
    if (!ReadFloats(j, f, 2, c, "[x, y]")) return false;
    out = {f[0], f[1]};
    return true;
}
bool ReadValue(const nlohmann::json& j, Vector3& out, ReadContext& c) {
    float f[3];
    if (!ReadFloats(j, f, 3, c, "[x, y, z]")) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
bool ReadValue(const nlohmann::json& j, Quaternion& out, ReadContext& c) {
    // The element count picks the form: [0, 90, 0] is read as Euler degrees, four numbers as a
    // quaternion. The latter is normalised, since hand-written values are rarely of exact unit
    // length.
    if (j.is_array() && j.size() == 4) {
        float f[4];
        if (!ReadFloats(j, f, 4, c, "[x, y, z, w]")) return false;
        out = Quaternion{f[0], f[1], f[2], f[3]}.Normalized();
        return true;
    }
    float f[3];
    // Anything that isn't an array of four lands here, which is why this message names both
    // accepted forms.
    if (!ReadFloats(j, f, 3, c, "Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]")) return false;
    out = Quaternion::Euler(f[0], f[1], f[2]);
    return true;
}

}  // namespace sk
