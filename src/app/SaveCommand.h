#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace sk::game {

// shopkeeper save show | export FILE | import FILE | reset
// show and export only read: they never write, create or move the save.
// Export writes a temporary file beside FILE and renames it over FILE, so an
// earlier export is never left half-written. Import checks every key the
// game reads for its type and range before anything is replaced. Any failed
// write ends with a non-zero status and the reason.
int RunSaveCommand(const std::string& savePath, const std::string& action, const std::string& file,
                   const std::string& contentDir = "");

// The first problem of an export-form document with the keys the game reads
// (type and range), or empty when it can be imported. `levelExists` says
// whether a level number has a scene.
std::string CheckImport(const nlohmann::json& doc, bool (*levelExists)(int32_t, const std::string&),
                        const std::string& contentDir);

}  // namespace sk::game
