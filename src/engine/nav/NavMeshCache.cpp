/*
 * Keeps baked meshes as files, one per name, in a list of folders tried in order. Load returns the
 * first file whose bytes FromBytes accepts for the wanted key, so a bad copy in one folder doesn't
 * hide a good one in the next. Store stops at the first folder where both write and rename
 * succeed.
 */
#include "engine/nav/NavMeshCache.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "engine/core/Log.h"

namespace sk {

namespace fs = std::filesystem;

// Works byte by byte, so "Shop+Yard" gives "Shop_Yard.navmesh". Different names can share a file;
// the key tells their meshes apart.
std::string NavMeshCache::FileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    if (out.empty()) out = "level";
    // Leaves room for the suffixes added here and in Store within the usual 255-byte limit on file
    // names.
    if (out.size() > 120) out.resize(120);
    return out + ".navmesh";
}

std::unique_ptr<NavMesh> NavMeshCache::Load(const std::string& name, uint64_t key, std::string* why) const {
    if (why) why->clear();
    const std::string file = FileName(name);
    for (const fs::path& folder : Folders) {
        std::error_code ec;
        const fs::path path = folder / file;
        if (!fs::is_regular_file(path, ec)) continue;
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            if (why) *why = path.string() + ": could not be read";
            continue;
        }
        std::string error;
        if (auto mesh = NavMesh::FromBytes(bytes.data(), bytes.size(), key, &error)) return mesh;
        // A later folder's failure overwrites this one, so the caller gets the last reason.
        if (why) *why = path.string() + ": " + error;
    }
    return nullptr;
}

bool NavMeshCache::Store(const std::string& name, uint64_t key, const NavMesh& mesh) const {
    const std::vector<unsigned char> bytes = mesh.ToBytes(key);
    const std::string file = FileName(name);
    // The process id separates running games, and this counter separates threads storing at once
    // within one.
    static std::atomic<unsigned> s_Serial{0};
    for (const fs::path& folder : Folders) {
        std::error_code ec;
        // A failure here shows when the part file can't be opened.
        fs::create_directories(folder, ec);
        // Written beside the final name and renamed over it, so a reader (or
        // another game running at once) sees the old file or the new one,
        // never half of one.
        const fs::path final = folder / file;
        const fs::path part = folder / (file + "." + std::to_string(::getpid()) + "." +
                                        std::to_string(s_Serial.fetch_add(1)) + ".part");
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            if (!out) continue;
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the buffer, so a full disk is noticed before the rename.
            out.close();
            if (!out) {
                fs::remove(part, ec);
                continue;
            }
        }
        fs::rename(part, final, ec);
        if (ec) {
            fs::remove(part, ec);
            continue;
        }
        return true;
    }
    return false;
}

}  // namespace sk
