/*
 * Runs the save subcommands: show and export print or write the settings as JSON, import replaces
 * them from a file, and reset clears them. RunSaveCommand picks the action and returns 0 on
 * success, 1 when the work fails and 2 for wrong usage. An import goes through CheckImport before
 * the store is opened, so a rejected document never touches the save. The small helpers ahead of
 * it test single values and key names, and ExportTo does the file replacement.
 */
#include "app/Product.h"
#include "app/SaveCommand.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <cctype>

#include <fmt/format.h>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/framework/SettingsStore.h"

namespace sk::game {

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Shortens a value for an error message: text over 60 bytes is cut to 57 plus "...", so it stays
// at 60. Invalid UTF-8 is replaced, because dump() would otherwise throw while the error is being
// reported.
std::string Text(const json& j) {
    std::string t = j.dump(-1, ' ', false, json::error_handler_t::replace);
    return t.size() > 60 ? t.substr(0, 57) + "..." : t;
}

bool IsInt32(const json& v) {
    // Unsigned values are tested on their own first: read as int64_t, 18446744073709551615 would
    // turn into -1 and pass the range test below.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    return v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

bool IsFinite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// The amount is kept as text, so it must parse completely as a 64-bit number. "250" passes; "12x"
// stops before the end, "-5" parses but is negative, and a number too large for int64_t sets ec.
bool IsMoneyText(const json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    int64_t m = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), m);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size() && m >= 0;
}

// "UnlockedFunctions", "UpgradeItem" or "ShelfData" for a per-level key
// ("Setting.ShelfData2"), empty for any other key.
std::string PerLevelKind(const std::string& key) {
    // For "Setting.ShelfData2" the prefix takes 17 characters and the rest, "2", is all digits, so
    // the kind is "ShelfData". One leading minus is allowed, but a minus alone is not a level
    // number. The size test guarantees that key[i] exists.
    for (const char* kind : {"UnlockedFunctions", "UpgradeItem", "ShelfData"}) {
        const std::string prefix = std::string("Setting.") + kind;
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        size_t i = prefix.size();
        if (key[i] == '-') ++i;
        if (i < key.size() && key.find_first_not_of("0123456789", i) == std::string::npos) return kind;
    }
    return "";
}

// "Setting.<group><suffix>" with a group name of letters, digits and underscores.
bool IsSoundKey(const std::string& key, const std::string& suffix) {
    const std::string prefix = "Setting.";
    // The length test comes first so that prefix and suffix cannot overlap and the subtraction
    // cannot wrap. The group between them may be empty, since the loop then has nothing to reject.
    if (key.size() < prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
        key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < key.size() - suffix.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(key[i])) && key[i] != '_') return false;
    return true;
}

// Without a content folder there are no scenes to look for, so any level from 1 up is accepted.
bool DefaultLevelExists(int32_t level, const std::string& contentDir) {
    if (contentDir.empty()) return level >= 1;
    ContentResolver resolver(contentDir);
    return resolver.Exists("Scenes/level_" + std::to_string(level));
}

// The text written to a file, and whether it all went out.
bool WriteAll(std::ostream& out, const std::string& text) {
    out << text;
    // Flushing pushes buffered text out now, so that a full disk shows in the stream state and not
    // after success has been reported.
    out.flush();
    return static_cast<bool>(out);
}

// Writes `text` to `target` through a temporary file beside it that is
// renamed over it once complete; a special file (a device, a pipe) is
// written directly.
bool ExportTo(const std::string& target, const std::string& text, std::string* error) {
    std::error_code ec;
    // Renaming a finished file over a device or pipe would replace the special file itself, so
    // these are opened and written in place. A target that does not exist yet takes the temporary
    // file route.
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec)) {
        std::ofstream out(target, std::ios::binary);
        if (!out || !WriteAll(out, text)) {
            *error = std::strerror(errno);
            return false;
        }
        return true;
    }
    // The temporary file shares the target's folder because a rename cannot cross file systems.
    // The process id keeps two exports running at once from using the same name. The block below
    // closes the stream before the rename.
    const std::string temp = target + ".tmp-" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            *error = std::string("cannot create ") + temp + ": " + std::strerror(errno);
            return false;
        }
        if (!WriteAll(out, text)) {
            *error = std::strerror(errno);
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    // The message is copied out before the clean-up, because fs::remove overwrites ec.
    if (ec) {
        *error = ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}
}  // namespace

// Walks the entries in order and returns at the first one whose type or value is wrong. Keys that
// match none of the branches are accepted unchecked, and so are entries lacking "type" or "value",
// which are left to ImportJson. A new setting with a limited range needs its own branch here.
std::string CheckImport(const json& doc, bool (*levelExists)(int32_t, const std::string&),
                        const std::string& contentDir) {
    if (!doc.is_object()) return "expected a JSON object of settings";
    for (auto item = doc.begin(); item != doc.end(); ++item) {
        // Named copies, not structured bindings: the checks below capture them.
        const std::string key = item.key();
        const json& entry = item.value();
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) continue;  // the store says why
        const json& type = entry["type"];
        const json& v = entry["value"];
        auto bad = [&](const char* wantType, const std::string& want) {
            return fmt::format("\"{}\": expected {} {}, got {} {}", key, wantType, want, Text(type), Text(v));
        };
        // The type must be a string before it is read as one; a number there simply fails the
        // comparison.
        auto is = [&](const char* t) { return type.is_string() && type.get<std::string>() == t; };
        if (key == "Setting.CurrentLevel") {
            // The order matters: IsInt32 must pass before the value is narrowed for levelExists,
            // and level 0 is accepted without asking it.
            if (!is("int") || !IsInt32(v) || v.get<int64_t>() < 0 ||
                (v.get<int64_t>() > 0 && !levelExists(v.get<int32_t>(), contentDir)))
                return bad("an int", "naming a level of the game (0 before the first level)");
        } else if (key == "Setting.UserMoney") {
            if (!is("string") || !IsMoneyText(v)) return bad("a string", "holding a whole amount from 0 up");
        } else if (key == "Setting.MaxCapacity" || key == "Setting.GuideProgress") {
            if (!is("int") || !IsInt32(v) || v.get<int64_t>() < 0 || v.get<int64_t>() > 100000)
                return bad("an int", "from 0 to 100000");
        } else if (key == "Setting.ChargeSpeed") {
            if (!is("float") || !IsFinite(v) || v.get<double>() < 0 || v.get<double>() > 3600)
                return bad("a float", "from 0 to 3600 seconds");
        } else if (key == "Setting.User") {
            bool ok = is("json") && v.is_object();
            // A missing flag is fine; one that is present must be a boolean. Once ok is false the
            // rest is skipped, so a value that is not an object is not indexed.
            for (const char* flag : {"IsSoundOn", "IsNewPlayer"})
                ok = ok && (!v.contains(flag) || v[flag].is_boolean());
            if (!ok) return bad("a json", "object with \"IsSoundOn\" and \"IsNewPlayer\" true or false");
        } else if (std::string kind = PerLevelKind(key); !kind.empty()) {
            // The type is checked once for all three per-level kinds; the branches then look only
            // at the shape of the value. In each of them ok guards the loop, which ends at the
            // first bad element. Empty arrays and objects pass.
            if (!is("json")) return bad("a json", "value");
            if (kind == "UnlockedFunctions") {
                bool ok = v.is_array();
                for (size_t i = 0; ok && i < v.size(); ++i) ok = IsInt32(v[i]);
                if (!ok) return bad("a json", "array of whole-number function ids");
            } else if (kind == "UpgradeItem") {
                bool ok = v.is_object();
                for (auto it = v.begin(); ok && it != v.end(); ++it)
                    ok = it->is_object() && it->contains("Value") && IsFinite((*it)["Value"]);
                if (!ok) return bad("a json", "object of upgrade items {\"Value\": a number}");
            } else {
                bool ok = v.is_array();
                // "Id" may be any 32-bit number, negative ones included, while "Capacity" must
                // also be at least 0. Both have to be present, because indexing a missing member
                // of a const json is not allowed.
                for (size_t i = 0; ok && i < v.size(); ++i)
                    ok = v[i].is_object() && v[i].contains("Id") && IsInt32(v[i]["Id"]) && v[i].contains("Capacity") &&
                         IsInt32(v[i]["Capacity"]) && v[i]["Capacity"].get<int64_t>() >= 0;
                if (!ok) return bad("a json", "array of {\"Id\", \"Capacity\"} records with a capacity from 0");
            }
        } else if (IsSoundKey(key, "Muted")) {
            if (!is("bool")) return bad("a bool", "");
        } else if (IsSoundKey(key, "Volume")) {
            if (!is("float") || !IsFinite(v) || v.get<double>() < 0 || v.get<double>() > 1)
                return bad("a float", "from 0 to 1");
        }
    }
    return "";
}

// An empty savePath selects the default location for the product name. The file argument matters
// only to export and import, and contentDir only to import, where it decides which levels count as
// existing.
int RunSaveCommand(const std::string& savePath, const std::string& action, const std::string& file,
                   const std::string& contentDir) {
    std::string path = savePath.empty() ? SettingsStore::DefaultPath(kProductName) : savePath;
    if (action == "show" || action == "export") {
        std::string error;
        auto store = SettingsStore::OpenReadOnly(path, &error);
        // Opened read-only, so a save that cannot be read ends the command here instead of being
        // shown as an empty one.
        if (!store) {
            std::cerr << "cannot read the save " << error << "\n";
            return 1;
        }
        // Invalid UTF-8 in a saved string is replaced in the output, so one bad value does not
        // keep the rest from being exported.
        const std::string text = store->ToJson().dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        if (action == "show") {
            if (!WriteAll(std::cout, text)) {
                std::cerr << "cannot write the save to the output: " << std::strerror(errno) << "\n";
                return 1;
            }
            return 0;
        }
        if (file.empty()) {
            std::cerr << "save export needs a FILE to write\n";
            return 2;
        }
        if (!ExportTo(file, text, &error)) {
            std::cerr << "cannot write " << file << ": " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (action == "import") {
        std::string err;
        auto doc = ContentLoader::ReadJsonFile(file, &err);
        if (!doc) {
            std::cerr << err << "\n";
            return 1;
        }
        if (std::string problem = CheckImport(*doc, DefaultLevelExists, contentDir); !problem.empty()) {
            std::cerr << file << ": " << problem << "; the save is unchanged\n";
            return 1;
        }
        // The store is opened only now that the document has passed. If ImportJson still refuses
        // it, the command returns without calling Commit.
        auto store = SettingsStore::Open(path);
        if (!store->ImportJson(*doc, &err)) {
            std::cerr << file << ": " << err << "\n";
            return 1;
        }
        // A store held only in memory counts as a failure even if Commit returns true, since
        // nothing would remain after the process ends. Reset applies the same test.
        if (!store->Commit() || store->IsInMemory()) {
            std::cerr << "cannot write the save " << path << "\n";
            return 1;
        }
        return 0;
    }
    if (action == "reset") {
        auto store = SettingsStore::Open(path);
        store->RemoveAllSettings();
        if (!store->Commit() || store->IsInMemory()) {
            std::cerr << "cannot write the save " << path << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << "unknown save action '" << action << "' (show, export FILE, import FILE, reset)\n";
    return 2;
}

}  // namespace sk::game
