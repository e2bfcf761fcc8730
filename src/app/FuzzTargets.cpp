/*
 * Feeds raw bytes to the JSON parser and hands what parses to the scene loader, the save readers
 * or the script reader. Input that is not JSON ends there, and every path returns 0, because the
 * results are dropped and only getting through matters. Saves and scripts work on a store in
 * memory, so no player's save is touched.
 */
#include "app/FuzzTargets.h"

#include <memory>
#include <string>

#include "app/SaveCommand.h"
#include "app/Script.h"
#include "engine/PlatformComponents.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"
#include "game/GameComponents.h"
#include "game/model/Constant.h"
#include "game/model/SaveReader.h"

namespace sk::game {

namespace {
// Copies by length, so zero bytes inside the input survive and no terminator is needed.
std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Quiet: a fuzzer calls these millions of times.
struct Quiet {
    LogCapture capture;
    Quiet() { Log::SetConsoleEnabled(false); }
    // Runs on the early returns as well, so rejected input does not leave the console off.
    ~Quiet() { Log::SetConsoleEnabled(true); }
};

// Stands in for the level check CheckImport asks for: levels 1 to 3 pass, whatever the string
// says.
bool AnyLevel(int32_t level, const std::string&) { return level >= 1 && level <= 3; }
}  // namespace

int FuzzContent(const uint8_t* data, size_t size) {
    Quiet quiet;
    RegisterPlatformComponents();
    RegisterGameComponents();
    std::string error;
    auto doc = ContentLoader::ParseJsonText(Text(data, size), "fuzz.json", &error);
    if (!doc) return 0;
    Engine engine;
    ContentResolver resolver(SHOPKEEPER_FUZZ_CONTENT_DIR);
    ContentLoader loader(resolver);
    Scene& scene = engine.CreateScene("fuzz");
    ReadContext ctx("fuzz.json");
    loader.BuildScene(*doc, scene, ctx);
    engine.UnloadScene(scene);
    // Runs after the unload, so the engine must also get through a frame with the scene taken
    // away.
    engine.Frame(0);
    return 0;
}

int FuzzSave(const uint8_t* data, size_t size) {
    Quiet quiet;
    std::string error;
    auto doc = ContentLoader::ParseJsonText(Text(data, size), "fuzz.json", &error);
    if (!doc) return 0;
    auto store = SettingsStore::InMemory();
    // An empty answer means no objection; a refused document is not imported.
    if (CheckImport(*doc, AnyLevel, "").empty()) store->ImportJson(*doc, &error);
    // Every saved object as the level would read it, whatever import let in.
    for (const std::string& key : store->GetAllSettingNames()) {
        // Each key is read as every kind, whatever it really holds, so mismatched types are tried
        // too.
        SaveReader::ReadIdList(*store, key);
        SaveReader::ReadCapacityList(*store, key);
        SaveReader::ReadUpgradeItems(*store, key);
        SaveReader::ReadUser(*store, key);
        SaveReader::ReadMoney(*store, key);
    }
    // The raw document as one stored object of every kind the game reads.
    store->SetJson("x", *doc);
    // This way round CheckImport lets documents it refuses reach the readers as well.
    SaveReader::ReadIdList(*store, "x");
    SaveReader::ReadCapacityList(*store, "x");
    SaveReader::ReadUpgradeItems(*store, "x");
    SaveReader::ReadUser(*store, "x");
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default would
    // throw.
    store->ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}

int FuzzScript(const uint8_t* data, size_t size) {
    Quiet quiet;
    std::string error;
    auto doc = ContentLoader::ParseJsonText(Text(data, size), "fuzz.json", &error);
    if (!doc) return 0;
    Script script;
    // Settings are applied only from a script that parsed; its steps are not played.
    if (!script.Parse(*doc, "fuzz.json", &error)) return 0;
    auto store = SettingsStore::InMemory();
    script.ApplySettings(*store);
    return 0;
}

}  // namespace sk::game
