/*
 * Turns saved settings into values the game can use, with a fallback in place of whatever does not
 * fit. The scalar readers check the stored type first and then the range; the list and object
 * readers fetch their JSON through one shared helper, check its outer shape and then go through it
 * member by member. An absent key gives the empty or default result without a warning. The readers
 * take the store as const and share no state, so they need no order of calls.
 */
#include "game/model/SaveReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"

namespace sk::game::SaveReader {

namespace {

using nlohmann::json;

// Words for the warnings, each with its article so that they fit after "is".
const char* TypeText(SettingsStore::ValueType t) {
    switch (t) {
        case SettingsStore::ValueType::Bool: return "a bool";
        case SettingsStore::ValueType::Int: return "an int";
        case SettingsStore::ValueType::Float: return "a float";
        case SettingsStore::ValueType::String: return "a string";
        case SettingsStore::ValueType::Json: return "an object";
    }
    // Reached only by a value outside the enumerators above; it keeps the function from ending
    // without a result.
    return "a value";
}

// The stored object, or none (missing quietly, anything else with a warning).
std::optional<json> Object(const SettingsStore& store, const std::string& key, const char* expected) {
    auto type = store.TypeOf(key);
    if (!type) return std::nullopt;
    if (*type != SettingsStore::ValueType::Json) {
        Log::Warning("Saved \"{}\" is {}, expected {}; it is read as empty", key, TypeText(*type), expected);
        return std::nullopt;
    }
    // A value typed as JSON can still fail to come back, so the result is tested here. Its shape
    // is left to the caller, since arrays and objects both get through.
    auto j = store.GetJson(key);
    if (!j) Log::Warning("Saved \"{}\" is not readable JSON, expected {}; it is read as empty", key, expected);
    return j;
}

// Text over 60 bytes is cut to 57 plus three dots, so one huge member cannot flood the log. The
// replace handler matters because dump throws by default on invalid UTF-8, which a damaged save
// may hold.
std::string Short(const json& j) {
    std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// Gives a value only for a JSON integer that fits in 32 bits: 5 passes, while 5.0, "5" and
// 2147483648 give none.
std::optional<int32_t> Int32(const json& j) {
    if (j.is_number_integer()) {
        // Unsigned numbers are compared as uint64_t before any narrowing. Read as int64_t,
        // 18446744073709551615 would turn into -1 and pass the range test below.
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
            return std::nullopt;
        }
        int64_t v = j.get<int64_t>();
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(v);
    }
    return std::nullopt;
}

}  // namespace

// Compacts the list in place: out is the next slot to write and never passes the element being
// read, so no unread id is overwritten. For 3, 5, 3, 7 the set refuses the second 3, 7 moves into
// slot 2, and the resize to 3 drops the leftover tail.
void RemoveDuplicates(std::vector<int32_t>& ids) {
    std::unordered_set<int32_t> seen;
    seen.reserve(ids.size());
    size_t out = 0;
    for (int32_t id : ids)
        if (seen.insert(id).second) ids[out++] = id;
    ids.resize(out);
}

int64_t ReadMoney(const SettingsStore& store, const std::string& key) {
    auto type = store.TypeOf(key);
    if (!type) return 0;
    if (*type != SettingsStore::ValueType::String) {
        Log::Warning("Saved \"{}\" is {}, expected a string with a whole amount; the purse starts at 0", key,
                     TypeText(*type));
        return 0;
    }
    const std::string text = store.GetString(key, "0");
    int64_t money = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, money);
    // On overflow from_chars still consumes all the digits, so p == end shows that the text was
    // one number and nothing else. 9223372036854775808 therefore gives 9223372036854775807, while
    // a huge negative number goes on to the next test and reads as 0.
    if (ec == std::errc::result_out_of_range && p == end && !text.empty() && text[0] != '-') {
        Log::Warning("Saved \"{}\" is past the largest amount; the purse holds the largest amount", key);
        return std::numeric_limits<int64_t>::max();
    }
    // The p != end test catches trailing text: "12abc" parses as 12 but is refused whole. A
    // leading plus or space fails too, as from_chars accepts neither.
    if (ec != std::errc() || p != end || text.empty()) {
        Log::Warning("Saved \"{}\" is \"{}\", expected a string with a whole amount; the purse starts at 0", key,
                     text.substr(0, 40));
        return 0;
    }
    if (money < 0) {
        Log::Warning("Saved \"{}\" is {}, expected an amount of 0 or more; the purse starts at 0", key, money);
        return 0;
    }
    return money;
}

std::vector<int32_t> ReadIdList(const SettingsStore& store, const std::string& key) {
    std::vector<int32_t> out;
    auto j = Object(store, key, "an array of function ids");
    if (!j) return out;
    if (!j->is_array()) {
        Log::Warning("Saved \"{}\" is {}, expected an array of function ids; it is read as empty", key, Short(*j));
        return out;
    }
    out.reserve(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        // A bad member costs only itself: 4, "x", 9 is read as 4, 9.
        if (auto id = Int32((*j)[i])) out.push_back(*id);
        else
            Log::Warning("Saved \"{}\" member [{}] is {}, expected a whole number; skipped", key, i, Short((*j)[i]));
    }
    RemoveDuplicates(out);
    return out;
}

std::vector<ItemCapacityModel> ReadCapacityList(const SettingsStore& store, const std::string& key) {
    std::vector<ItemCapacityModel> out;
    auto j = Object(store, key, "an array of {\"Id\", \"Capacity\"} records");
    if (!j) return out;
    if (!j->is_array()) {
        Log::Warning("Saved \"{}\" is {}, expected an array of {{\"Id\", \"Capacity\"}} records; it is read as empty",
                     key, Short(*j));
        return out;
    }
    for (size_t i = 0; i < j->size(); ++i) {
        const json& r = (*j)[i];
        std::optional<int32_t> id, capacity;
        if (r.is_object()) {
            if (auto it = r.find("Id"); it != r.end()) id = Int32(*it);
            if (auto it = r.find("Capacity"); it != r.end()) capacity = Int32(*it);
        }
        // A record is taken whole or skipped. Capacity 0 is valid, and a negative Id is let
        // through because the desk money is saved under minus the level number.
        if (!id || !capacity || *capacity < 0) {
            Log::Warning(
                "Saved \"{}\" member [{}] is {}, expected {{\"Id\": whole number, \"Capacity\": whole number from 0}}; "
                "skipped",
                key, i, Short(r));
            continue;
        }
        out.push_back({*id, *capacity});
    }
    return out;
}

UpgradeItemMap ReadUpgradeItems(const SettingsStore& store, const std::string& key) {
    UpgradeItemMap out;
    auto j = Object(store, key, "an object of upgrade items");
    if (!j) return out;
    if (!j->is_object()) {
        Log::Warning("Saved \"{}\" is {}, expected an object of upgrade items; it is read as empty", key, Short(*j));
        return out;
    }
    for (auto& [name, item] : j->items()) {
        const json* value = nullptr;
        // Whole numbers and fractions both count as numbers here. The pointer looks into j, which
        // outlives the loop.
        if (item.is_object())
            if (auto it = item.find("Value"); it != item.end() && it->is_number()) value = &*it;
        if (!value || !std::isfinite(value->get<double>())) {
            Log::Warning("Saved \"{}\" member \"{}\" is {}, expected {{\"Value\": a number}}; skipped", key,
                         name.substr(0, 80), Short(item));
            continue;
        }
        out[name] = UpgradeItem{value->get<double>()};
    }
    return out;
}

float ReadChargeSpeed(const SettingsStore& store, const std::string& key) {
    auto type = store.TypeOf(key);
    if (!type) return 0;
    if (*type != SettingsStore::ValueType::Float) {
        Log::Warning("Saved \"{}\" is {}, expected a float of seconds; the configured interval is used", key,
                     TypeText(*type));
        return 0;
    }
    const float v = store.GetFloat(key, 0);
    // The isfinite test is needed for NaN: both comparisons are false for it, so it would
    // otherwise be returned as a speed. 3600 itself still passes.
    if (!std::isfinite(v) || v < 0 || v > 3600) {
        Log::Warning("Saved \"{}\" is {}, expected seconds from 0 to 3600; the configured interval is used", key, v);
        return 0;
    }
    return v;
}

int32_t ReadCapacity(const SettingsStore& store, const std::string& key) {
    auto type = store.TypeOf(key);
    if (!type) return 0;
    if (*type != SettingsStore::ValueType::Int) {
        Log::Warning("Saved \"{}\" is {}, expected an int; the configured capacity is used", key, TypeText(*type));
        return 0;
    }
    const int32_t v = store.GetInt(key, 0);
    // A value out of range is refused, not clamped: 100001 reads as 0, which selects the
    // configured capacity, and not as 100000.
    if (v < 0 || v > 100000) {
        Log::Warning("Saved \"{}\" is {}, expected a capacity from 0 to 100000; the configured capacity is used", key,
                     v);
        return 0;
    }
    return v;
}

UserSetting ReadUser(const SettingsStore& store, const std::string& key) {
    UserSetting out;
    auto j = Object(store, key, "an object with \"IsSoundOn\" and \"IsNewPlayer\"");
    if (!j) return out;
    if (!j->is_object()) {
        Log::Warning("Saved \"{}\" is {}, expected an object with \"IsSoundOn\" and \"IsNewPlayer\"", key, Short(*j));
        return out;
    }
    // Writes only when the member is a JSON boolean, so a missing one, or a number such as 1,
    // leaves the default that out was built with.
    auto flag = [&](const char* member, bool& into) {
        auto it = j->find(member);
        if (it == j->end()) return;
        if (it->is_boolean()) into = it->get<bool>();
        else Log::Warning("Saved \"{}\" member \"{}\" is {}, expected true or false; skipped", key, member, Short(*it));
    };
    flag("IsSoundOn", out.IsSoundOn);
    flag("IsNewPlayer", out.IsNewPlayer);
    return out;
}

}  // namespace sk::game::SaveReader
