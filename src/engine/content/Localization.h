#pragma once
// Localized texts: one dictionary per language under content/Localization.
#include <map>
#include <string>

namespace sk {

class ContentResolver;

class Localization {
public:
    // Loads content/Localization/<language>.json: {"texts": {"Key": "Text", ...}}.
    bool Load(const ContentResolver& resolver, const std::string& language, std::string* error = nullptr);
    const std::string& Language() const { return m_Language; }
    bool HasRawString(const std::string& key) const { return m_Texts.count(key) > 0; }
    // The text of `key`; a missing key reads "<NoKey>key" so it shows on screen.
    std::string GetString(const std::string& key) const;
    // The language of the machine ("zh-CN" for Chinese locales, else "en").
    static std::string SystemLanguage();

private:
    std::string m_Language = "en";
    std::map<std::string, std::string> m_Texts;
};

}  // namespace sk
