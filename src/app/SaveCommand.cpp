#include "app/Product.h"
#include "app/SaveCommand.h"

#include <fstream>
#include <iostream>

#include "engine/content/ContentLoader.h"
#include "engine/framework/SettingsStore.h"

namespace sk::game {

int RunSaveCommand(const std::string& savePath, const std::string& action, const std::string& file) {
    std::string path = savePath.empty() ? SettingsStore::DefaultPath(kProductName) : savePath;
    auto store = SettingsStore::Open(path);
    if (!store) {
        std::cerr << "cannot open the save " << path << "\n";
        return 1;
    }
    if (action == "show") {
        std::cout << store->ToJson().dump(2) << "\n";
        return 0;
    }
    if (action == "export") {
        std::ofstream out(file);
        if (!out) {
            std::cerr << "cannot write " << file << "\n";
            return 1;
        }
        out << store->ToJson().dump(2) << "\n";
        return 0;
    }
    if (action == "import") {
        std::string err;
        auto doc = ContentLoader::ReadJsonFile(file, &err);
        if (!doc) {
            std::cerr << err << "\n";
            return 1;
        }
        if (!store->ImportJson(*doc, &err)) {
            std::cerr << file << ": " << err << "\n";
            return 1;
        }
        return store->Commit() ? 0 : 1;
    }
    if (action == "reset") {
        store->RemoveAllSettings();
        return store->Commit() ? 0 : 1;
    }
    std::cerr << "unknown save action '" << action << "' (show, export FILE, import FILE, reset)\n";
    return 2;
}

}  // namespace sk::game
