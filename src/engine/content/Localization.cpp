/*
 * Reads one language's dictionary from JSON and answers text lookups from it. Load checks the
 * whole document into a local map and replaces the members at the end, so a failed load leaves the
 * earlier texts and language in force. SystemLanguage looks at environment variables and touches
 * no instance state.
 */
#include "engine/content/Localization.h"

#include <cstdlib>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"

namespace sk {

bool Localization::Load(const ContentResolver& resolver, const std::string& language, std::string* error) {
    std::string path = resolver.PathOf("Localization/" + language);
    auto doc = ContentLoader::ReadJsonFile(path, error);
    if (!doc) return false;
    if (!doc->is_object() || !doc->contains("texts") || !(*doc)["texts"].is_object()) {
        if (error) *error = path + ": $: expected {\"texts\": {KEY: TEXT, ...}}";
        return false;
    }
    std::map<std::string, std::string> texts;
    for (auto it = (*doc)["texts"].begin(); it != (*doc)["texts"].end(); ++it) {
        if (!it.value().is_string()) {
            if (error) *error = path + ": $.texts." + it.key() + ": expected a string";
            return false;
        }
        texts[it.key()] = it.value().get<std::string>();
    }
    m_Texts = std::move(texts);
    m_Language = language;
    return true;
}

std::string Localization::GetString(const std::string& key) const {
    auto it = m_Texts.find(key);
    return it == m_Texts.end() ? "<NoKey>" + key : it->second;
}

std::string Localization::SystemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable that is set and not empty decides, even if a later one differs:
        // LC_ALL=en_US with LANG=zh_CN gives "en". Any "zh" prefix counts, so zh_TW gives "zh-CN"
        // too.
        if (v && *v) return std::string(v).rfind("zh", 0) == 0 ? "zh-CN" : "en";
    }
    return "en";
}

}  // namespace sk
