#pragma once
// Turns the game's logical asset names into files under content/: the prefix
// "Assets/GameMain/" maps to the content folder and ".json" is appended, so
// "Assets/GameMain/Scenes/level_1" is content/Scenes/level_1.json.
#include <string>

namespace sk {

class ContentResolver {
public:
    explicit ContentResolver(std::string root) : m_Root(std::move(root)) {}
    const std::string& Root() const { return m_Root; }
    std::string PathOf(const std::string& assetName) const;
    bool Exists(const std::string& assetName) const;
    // Asset name of a content file path relative to the root ("Scenes/level_1").
    std::string ShortName(const std::string& assetName) const;

private:
    std::string m_Root;
};

}  // namespace sk
