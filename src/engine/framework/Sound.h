#pragma once
// The sound service: background music by music-table id (one track at a
// time, looped) and short UI sounds by sound-table id. What actually makes
// noise is a backend: the window build plugs in the mixer, a headless run
// uses the silent one, which keeps the same state without any device.
#include <map>
#include <memory>
#include <string>

namespace sk {

class ContentResolver;

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Starts `path` as the music, replacing what plays. False when the file cannot be played.
    virtual bool PlayMusic(const std::string& path, bool loop, float volume) = 0;
    virtual void StopMusic() = 0;
    virtual bool PlaySound(const std::string& path, float volume) = 0;
    virtual const char* Name() const = 0;
};

// Plays nothing, remembers what would play.
class SilentSoundBackend : public SoundBackend {
public:
    bool PlayMusic(const std::string& path, bool loop, float) override {
        m_Music = path;
        m_Loop = loop;
        return true;
    }
    void StopMusic() override { m_Music.clear(); }
    bool PlaySound(const std::string&, float) override {
        ++m_Sounds;
        return true;
    }
    const char* Name() const override { return "silent"; }
    const std::string& Music() const { return m_Music; }
    int SoundsPlayed() const { return m_Sounds; }

private:
    std::string m_Music;
    bool m_Loop = false;
    int m_Sounds = 0;
};

class SoundService {
public:
    struct MusicRow {
        int Id = 0;
        std::string AssetName;
    };
    struct SoundRow {
        int Id = 0;
        std::string AssetName;
        float Volume = 1;
    };

    SoundService(const ContentResolver& resolver, std::unique_ptr<SoundBackend> backend);
    // A service that plays nothing (headless runs and tests).
    static std::unique_ptr<SoundService> CreateSilent(const ContentResolver& resolver);

    // Reads content/DataTables/Music.json and Sound.json; a missing table is
    // a warning and leaves that kind of sound empty.
    bool LoadTables();

    // Stops what plays and loops the track of `musicId`. False (with a
    // warning) for an unknown id or a file the backend cannot play.
    bool PlayMusic(int musicId);
    void StopMusic();
    bool IsMusicPlaying() const { return m_CurrentMusic != 0; }
    int CurrentMusicId() const { return m_CurrentMusic; }
    int MusicStarts() const { return m_MusicStarts; }

    bool PlayUISound(int soundId);

    // The file of a music or sound asset: content/Music/<name>.wav (or .ogg).
    std::string MusicFile(const std::string& assetName) const;
    std::string SoundFile(const std::string& assetName) const;

    SoundBackend& backend() { return *m_Backend; }
    const std::map<int, MusicRow>& MusicTable() const { return m_Music; }

private:
    std::string FindAudio(const std::string& folder, const std::string& assetName) const;

    const ContentResolver& m_Resolver;
    std::unique_ptr<SoundBackend> m_Backend;
    std::map<int, MusicRow> m_Music;
    std::map<int, SoundRow> m_Sounds;
    int m_CurrentMusic = 0;
    int m_MusicStarts = 0;
};

}  // namespace sk
