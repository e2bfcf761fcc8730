#pragma once
// The sound backend of the window build: music and UI sounds through
// SDL2_mixer. Without an audio device it reports so and the game keeps a
// silent backend instead.
#include <map>
#include <memory>
#include <string>

#include "engine/framework/Sound.h"

namespace sk::render {

class AudioMixer : public SoundBackend {
public:
    ~AudioMixer() override;
    // Null (with the reason in `error`) when no audio device can be opened.
    static std::unique_ptr<AudioMixer> Open(std::string* error);

    bool PlayMusic(const std::string& path, bool loop, float volume) override;
    void StopMusic() override;
    bool PlaySound(const std::string& path, float volume) override;
    const char* Name() const override { return "SDL2_mixer"; }

private:
    AudioMixer() = default;
    void* m_Music = nullptr;                // Mix_Music
    std::map<std::string, void*> m_Chunks;  // Mix_Chunk by file
    bool m_OwnsAudio = false;
};

}  // namespace sk::render
