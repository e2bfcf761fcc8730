/*
 * Turns music and sound ids into audio file paths and passes them to the backend that plays them.
 * LoadTables fills two maps from id to row, and until it has run every id is unknown to PlayMusic
 * and PlayUISound. Music carries state, the current id, where 0 stands for nothing playing; a UI
 * sound is handed over and forgotten.
 */
#include "engine/framework/Sound.h"

#include <filesystem>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/core/Log.h"

namespace sk {

// A null backend becomes the silent one, so the other methods use m_Backend unchecked. The
// resolver is held by reference and must outlive the service.
SoundService::SoundService(const ContentResolver& resolver, std::unique_ptr<SoundBackend> backend)
    : m_Resolver(resolver), m_Backend(backend ? std::move(backend) : std::make_unique<SilentSoundBackend>()) {}

std::unique_ptr<SoundService> SoundService::CreateSilent(const ContentResolver& resolver) {
    return std::make_unique<SoundService>(resolver, std::make_unique<SilentSoundBackend>());
}

bool SoundService::LoadTables() {
    bool ok = true;
    // An unreadable table yields an empty array, so its loop does nothing and the other table
    // still loads.
    auto rowsOf = [&](const char* table) -> nlohmann::json {
        std::string err;
        auto doc = ContentLoader::ReadJsonFile(m_Resolver.PathOf(std::string("DataTables/") + table), &err);
        if (!doc || !doc->is_object() || !doc->contains("rows") || !(*doc)["rows"].is_array()) {
            Log::Warning("sound: the {} table is unreadable: {}", table, err.empty() ? "expected {\"rows\": [...]}" : err);
            ok = false;
            return nlohmann::json::array();
        }
        return (*doc)["rows"];
    };
    m_Music.clear();
    m_Sounds.clear();
    // A wrongly typed field throws and ends the loading: rows already stored stay, and a bad Music
    // row leaves the Sound table unread. Id 0 is skipped because it means no music; for a repeated
    // id the later row wins.
    try {
        for (const auto& r : rowsOf("Music"))
            if (r.is_object() && r.value("Id", 0) != 0)
                m_Music[r["Id"].get<int>()] = {r["Id"].get<int>(), r.value("AssetName", "")};
        for (const auto& r : rowsOf("Sound"))
            if (r.is_object() && r.value("Id", 0) != 0)
                m_Sounds[r["Id"].get<int>()] = {r["Id"].get<int>(), r.value("AssetName", ""), r.value("Volume", 1.0f)};
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("sound: a row of the sound tables has a wrong type: {}", e.what());
        ok = false;
    }
    return ok;
}

std::string SoundService::FindAudio(const std::string& folder, const std::string& assetName) const {
    namespace fs = std::filesystem;
    fs::path base = fs::path(m_Resolver.Root()) / folder;
    for (const char* ext : {".wav", ".ogg"}) {
        fs::path p = base / (assetName + ext);
        std::error_code ec;
        if (fs::exists(p, ec)) return p.string();
    }
    // With neither file present the .wav path is still returned, so the backend is the one to
    // report the failure.
    return (base / (assetName + ".wav")).string();
}

std::string SoundService::MusicFile(const std::string& assetName) const { return FindAudio("Music", assetName); }
std::string SoundService::SoundFile(const std::string& assetName) const { return FindAudio("Sounds", assetName); }

bool SoundService::PlayMusic(int musicId) {
    auto it = m_Music.find(musicId);
    if (it == m_Music.end()) {
        Log::Warning("Can not load music '{}' from data table.", musicId);
        return false;
    }
    // Stopping first resets the current id, so a failed start leaves no music playing. An unknown
    // id has already returned and leaves the old track running.
    StopMusic();
    if (!m_Backend->PlayMusic(MusicFile(it->second.AssetName), true, 1.0f)) return false;
    m_CurrentMusic = musicId;
    ++m_MusicStarts;
    return true;
}

void SoundService::StopMusic() {
    if (m_CurrentMusic == 0) return;
    m_Backend->StopMusic();
    m_CurrentMusic = 0;
}

bool SoundService::PlayUISound(int soundId) {
    auto it = m_Sounds.find(soundId);
    if (it == m_Sounds.end()) {
        Log::Warning("Can not load UI sound '{}' from data table.", soundId);
        return false;
    }
    return m_Backend->PlaySound(SoundFile(it->second.AssetName), it->second.Volume);
}

}  // namespace sk
