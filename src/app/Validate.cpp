/*
 * Turns a content folder into a flat list of error messages; an empty list means no check
 * complained. ValidateContent walks the JSON files in sorted order and picks the check by the
 * first folder of each relative path. Scenes and templates are built in one engine shared by the
 * whole walk, and each is unloaded before the next file is read. CheckLevelSet takes a narrower
 * path, from row 1 of the scene table to the store world in that scene, with a resolver and engine
 * of its own so that it can also run alone. The full walk ends with it and adds only the messages
 * not yet collected.
 */
#include "app/Validate.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/GameServices.h"
#include "game/model/DataRows.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/DataTable.h"
#include "engine/core/Engine.h"
#include "engine/content/Localization.h"
#include "engine/core/Log.h"
#include "engine/PlatformComponents.h"
#include "game/GameComponents.h"
#include "app/LevelChecks.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {
// The parsed rows are dropped with the local table; what survives is the list of complaints Parse
// left in the context, appended to those of earlier files.
template <class Row>
void CheckTable(const nlohmann::json& doc, const std::string& path, std::vector<std::string>& errors) {
    DataTable<Row> t;
    ReadContext ctx(path);
    t.Parse(doc, ctx);
    errors.insert(errors.end(), ctx.Errors().begin(), ctx.Errors().end());
}
}  // namespace

// Apart from a folder that does not exist, no failure ends the walk: a bad file adds its messages
// and the next one is read, so one run can report many faults.
std::vector<std::string> ValidateContent(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> errors;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return {dir + ": not a content folder"};

    // Scenes are only built here, never brought to life. Templates come to
    // life as they would in the game (a form subscribes to its events), so
    // they find the same services the game gives them.
    GameServices services(dir, nullptr);
    Engine& engine = services.engine;
    ContentResolver& resolver = services.resolver;
    ContentLoader& loader = services.loader;
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no defined order; sorting keeps the messages in the same order from
    // run to run.
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        std::string path = file.string();
        // generic_string gives forward slashes on every platform, which the search for '/' below
        // relies on.
        std::string rel = fs::relative(file, dir, ec).generic_string();
        std::string err;
        auto doc = ContentLoader::ReadJsonFile(path, &err);
        if (!doc) {
            errors.push_back(err);
            continue;
        }
        // "Scenes/level_3.json" gives top "Scenes" and stem "level_3". A file lying directly in
        // the folder has no slash, so its whole name becomes top and it is handled as a template.
        std::string top = rel.substr(0, rel.find('/'));
        std::string stem = file.stem().string();
        if (top == "Scenes") {
            Scene& scene = engine.CreateScene(rel);
            ReadContext ctx(path);
            loader.BuildScene(*doc, scene, ctx);
            errors.insert(errors.end(), ctx.Errors().begin(), ctx.Errors().end());
            // Level scenes also get the checks of what only shows in play.
            if (stem.rfind("level_", 0) == 0) {
                // The prefix "level_" is six characters long, so "level_12" is read from "12" on
                // and gives 12; a stem without digits there gives 0.
                int level = std::atoi(stem.c_str() + 6);
                auto play = CheckLevelPlay(scene, path, level, resolver);
                errors.insert(errors.end(), play.begin(), play.end());
            }
            // CheckLevelPlay works on the built scene, so unloading has to wait until it is done.
            // The frame of zero length then steps the engine without game time passing.
            engine.UnloadScene(scene);
            engine.Frame(0);
        } else if (top == "DataTables") {
            // The file name chooses the row type, so a new table needs a branch here or it is
            // reported as unknown.
            if (stem == "Scene") CheckTable<DRScene>(*doc, path, errors);
            else if (stem == "Entity") CheckTable<DREntity>(*doc, path, errors);
            else if (stem == "UIForm") CheckTable<DRUIForm>(*doc, path, errors);
            else if (stem == "Music") CheckTable<DRMusic>(*doc, path, errors);
            else if (stem == "Sound") CheckTable<DRSound>(*doc, path, errors);
            else errors.push_back(path + ": $: no data table of this name is known");
        } else if (top == "Art") {
            // The store's look is read by the window's renderer, which checks
            // every colour as it loads; here only its outline is checked.
            if (!doc->is_object()) {
                errors.push_back(path + ": $: expected an object with \"roles\", \"figures\" and \"levels\"");
                continue;
            }
            for (auto& [key, value] : doc->items())
                if ((key != "roles" && key != "figures" && key != "levels") || !value.is_object())
                    errors.push_back(path + ": $." + key + ": expected one of the objects \"roles\", \"figures\", \"levels\"");
        } else if (top == "Localization") {
            Localization l;
            if (!l.Load(resolver, stem, &err)) errors.push_back(err);
        } else {
            // Templates: entities, forms and shared pieces.
            Scene& scene = engine.CreateScene(rel);
            // Cuts the five characters of ".json", as the loader is given asset names without an
            // extension: "UI/Menu.json" becomes "UI/Menu".
            std::string asset = rel.substr(0, rel.size() - 5);
            GameObject* go = nullptr;
            {
                std::vector<std::string> errs;
                // The errors come back through errs, so the console log is off just for this call.
                // The switch is global and has to be turned on again before anything else logs.
                Log::SetConsoleEnabled(false);
                go = loader.Instantiate(asset, scene, nullptr, &errs);
                Log::SetConsoleEnabled(true);
                errors.insert(errors.end(), errs.begin(), errs.end());
            }
            (void)go;
            engine.UnloadScene(scene);
            engine.Frame(0);
        }
    }
    // This reads the scene table and the first level's scene a second time, so their faults can
    // turn up twice; messages are compared by their full text.
    std::vector<std::string> set = CheckLevelSet(dir);
    for (auto& e : set)
        if (std::find(errors.begin(), errors.end(), e) == errors.end()) errors.push_back(e);
    return errors;
}

// Each step needs the result of the one before, so the first failure among the table, its row 1
// and the scene file returns at once. Only the build errors and the missing store world are
// reported together. The component types are registered before BuildScene needs them, and on every
// call, so registering must bear being repeated.
std::vector<std::string> CheckLevelSet(const std::string& dir) {
    namespace fs = std::filesystem;
    RegisterPlatformComponents();
    RegisterGameComponents();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return {dir + ": not a content folder"};
    ContentResolver resolver(dir);
    const std::string tablePath = resolver.PathOf("DataTables/Scene");
    std::string err;
    auto table = ContentLoader::ReadJsonFile(tablePath, &err);
    if (!table) return {err + " (expected the scene table; without it no level can load)"};
    DataTable<DRScene> scenes;
    ReadContext tctx(tablePath);
    scenes.Parse(*table, tctx);
    // Looking up row 1 in a table that did not parse could blame the wrong thing, so the parse
    // errors are returned alone.
    if (!tctx.Errors().empty()) return tctx.Errors();
    const DRScene* first = scenes.GetDataRow(1);
    if (!first) return {tablePath + ": $.rows: expected a row with Id 1 naming the first level's scene"};
    const std::string scenePath = resolver.PathOf("Scenes/" + first->AssetName);
    if (scenePath.empty() || !fs::is_regular_file(scenePath, ec))
        return {tablePath + ": $.rows[Id 1].AssetName: expected the name of a scene file under Scenes/, got \"" +
                first->AssetName.substr(0, 80) + "\""};
    auto doc = ContentLoader::ReadJsonFile(scenePath, &err);
    if (!doc) return {err};
    Engine engine;
    ContentLoader loader(resolver);
    Scene& scene = engine.CreateScene("check");
    ReadContext ctx(scenePath);
    Log::SetConsoleEnabled(false);
    auto built = loader.BuildScene(*doc, scene, ctx);
    Log::SetConsoleEnabled(true);
    std::vector<std::string> errors = ctx.Errors();
    bool world = false;
    // A root's reference may yield null, hence the test before the search. The second half of each
    // pair is not consulted, and one store world among all roots is enough.
    for (auto& [root, active] : built.roots)
        if (GameObject* go = root.Get(); go && go->GetComponentInChildren<ShoppingGame>(true)) world = true;
    if (!world) errors.push_back(scenePath + ": $.objects: expected an object with the store world (ShoppingGame or LevelN)");
    engine.UnloadScene(scene);
    engine.Frame(0);
    return errors;
}

}  // namespace sk::game
