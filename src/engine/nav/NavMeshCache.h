#pragma once
// Baked navigation meshes kept on disk, so that loading a level the game has
// baked before costs a file read instead of a bake (a bake takes longer than
// a frame). A stored mesh is found by name (the loaded scenes') and used only
// when its key (NavMesh::BakeKey: the bake's triangles and settings) is the
// one asked for and its bytes are whole: a level file that changed gives
// other triangles, hence another key, and is baked again. A file that is
// missing, stale, cut short or damaged is never used; the caller bakes and
// stores the new mesh in its place.
//
// Folders are searched in order; a mesh is stored in the first folder that
// takes it (created when missing). A folder that cannot be written, such as a
// read-only install, is skipped without harm.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace sk {

class NavMeshCache {
public:
    std::vector<std::filesystem::path> Folders;

    bool Enabled() const { return !Folders.empty(); }
    // The file name a mesh of this name is stored under.
    static std::string FileName(const std::string& name);
    // The stored mesh of `name` when it has `key` and is whole; null otherwise
    // (with the reason in `why`, empty when no folder has one).
    std::unique_ptr<NavMesh> Load(const std::string& name, uint64_t key, std::string* why = nullptr) const;
    // Stores `mesh` under `name`, written whole or not at all; false when no folder takes it.
    bool Store(const std::string& name, uint64_t key, const NavMesh& mesh) const;
};

}  // namespace sk
