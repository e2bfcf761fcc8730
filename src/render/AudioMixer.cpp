/*
 * Opens the SDL audio device and plays one music track at a time plus short sounds over it. Sound
 * files are loaded on first use and cached by path until the mixer is destroyed. The destructor
 * releases music and chunks before it closes the device they play on.
 */
#include "render/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "render/SystemLibraries.h"

namespace sk::render {

std::unique_ptr<AudioMixer> AudioMixer::Open(std::string* error) {
    std::unique_ptr<AudioMixer> m(new AudioMixer());
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
        // Remembers that the subsystem was started here, so one that was already running is left
        // running at the end.
        m->m_OwnsAudio = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        if (m->m_OwnsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The destructor still runs when this returns, and the cleared flag keeps it from quitting
        // the subsystem a second time.
        m->m_OwnsAudio = false;
        return nullptr;
    }
    Mix_AllocateChannels(8);
    KeepSystemLibrariesLoaded();
    return m;
}

AudioMixer::~AudioMixer() {
    StopMusic();
    for (auto& [path, chunk] : m_Chunks) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
    m_Chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (m_OwnsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioMixer::PlayMusic(const std::string& path, bool loop, float volume) {
    StopMusic();
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        Log::Warning("music {} cannot be played: {}", path, Mix_GetError());
        return false;
    }
    m_Music = music;
    Mix_VolumeMusic(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // -1 repeats without end and 1 plays the track once.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        Log::Warning("music {} cannot be played: {}", path, Mix_GetError());
        StopMusic();
        return false;
    }
    return true;
}

void AudioMixer::StopMusic() {
    if (!m_Music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(static_cast<Mix_Music*>(m_Music));
    m_Music = nullptr;
}

bool AudioMixer::PlaySound(const std::string& path, float volume) {
    Mix_Chunk* chunk = nullptr;
    auto it = m_Chunks.find(path);
    if (it != m_Chunks.end()) {
        chunk = static_cast<Mix_Chunk*>(it->second);
    } else {
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            Log::Warning("sound {} cannot be played: {}", path, Mix_GetError());
            // The null entry remembers the failure, so later calls return false without reading
            // the file or logging again.
            m_Chunks[path] = nullptr;
            return false;
        }
        m_Chunks[path] = chunk;
    }
    if (!chunk) return false;
    Mix_VolumeChunk(chunk, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // -1 asks for a free channel; when all 8 are busy the sound is dropped and the result is
    // false.
    return Mix_PlayChannel(-1, chunk, 0) >= 0;
}

}  // namespace sk::render
