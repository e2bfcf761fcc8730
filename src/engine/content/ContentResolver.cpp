/*
 * Maps asset names to JSON paths under the content root; long and short spellings of a name reach
 * the same file.
 */
#include "engine/content/ContentResolver.h"

#include <filesystem>

namespace sk {

std::string ContentResolver::ShortName(const std::string& assetName) const {
    static const std::string prefix = "Assets/GameMain/";
    std::string n = assetName;
    if (n.rfind(prefix, 0) == 0) n = n.substr(prefix.size());
    // The length test leaves a name that is just ".json" as it is, rather than emptying it.
    if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) n = n.substr(0, n.size() - 5);
    return n;
}

std::string ContentResolver::PathOf(const std::string& assetName) const {
    std::string n = ShortName(assetName);
    // Asset names never leave the content folder.
    if (n.find("..") != std::string::npos || (!n.empty() && n[0] == '/')) return {};
    return m_Root + "/" + n + ".json";
}

bool ContentResolver::Exists(const std::string& assetName) const {
    std::string p = PathOf(assetName);
    std::error_code ec;
    // The error_code overload makes a failed lookup count as absent instead of throwing.
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

}  // namespace sk
