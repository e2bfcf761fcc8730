#pragma once
// What the software rasteriser's libraries hold in memory, and giving back
// the part of it that is only a copy of their files.
//
// Without a GPU, the GL driver compiles every shader and pipeline state with
// a general-purpose compiler library of over a hundred megabytes. Loading it
// runs start-up code spread over the whole library, and compiling walks
// through much more of it; the kernel maps each touched page with its
// neighbours, so 50-60 MB of that code end up counted as the game's memory
// although the game runs almost none of it again once its pipelines are
// built. Those pages are clean copies of the file: dropping them from the
// game's mappings loses nothing (a page that is needed again is mapped back
// from the page cache in microseconds).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sk::render {

struct MappingUse {
    std::string Name;      // the file's name without its folder ("" or "[heap]" ... for the rest)
    size_t Resident = 0;   // bytes in memory
    size_t Anonymous = 0;  // of those, bytes the process wrote (its own copies)
    bool Writable = false;
};

// The mappings of this process (empty where the system does not tell).
std::vector<MappingUse> ReadMappings();

// Whether a mapped file is one of the rasteriser's libraries: the shader
// compiler and the GL driver module.
bool IsRasterizerLibrary(const std::string& fileName);

// Drops from memory the pages of the mapped files `which` accepts that are
// unmodified copies of the file: read-only mappings without a page the
// process wrote. A mapping with any page of its own (relocated tables) is left
// whole. Returns the resident bytes of the mappings given back.
size_t ReleaseFilePages(const std::function<bool(const std::string&)>& which);

// The process's resident bytes now, and the most it has had (0 where the
// system does not tell).
size_t ProcessResident();
size_t ProcessPeakResident();

// Gives memory back after a burst of work that left it behind: the
// rasteriser libraries' file pages, and the heap's freed pages. Returns the
// bytes the process shrank by.
size_t ReturnUnusedMemory();

// When to give memory back in a window run: right after each burst (the GL
// context, the shaders, booting), over the first frames after a level is
// loaded (they build the driver's pipelines for what the level shows), and
// whenever the process has grown by more than a compile burst since the last time.
class MemoryKeeper {
public:
    // Sets the heap's thresholds for a frame loop (see the .cpp).
    MemoryKeeper();

    static constexpr int kAfterLoad[] = {2, 30, 120};  // frames after a load
    static constexpr int kCheckEvery = 120;            // frames between growth checks
    static constexpr int kHeapBlocks = 8 << 20;  // blocks up to this size come from the heap
    static constexpr int kHeapSlack = 8 << 20;   // free room the heap keeps at its top
    static constexpr size_t kGrowth = 16u << 20;  // more than the heap's own ups and downs

    // Gives back now (after a burst outside the frame loop).
    void Now();
    // A level is loaded: its first frames compile.
    void LevelLoaded() { m_FramesSinceLoad = 0; }
    // After each drawn frame.
    void AfterFrame();

    size_t Released() const { return m_Released; }
    int Releases() const { return m_Releases; }

private:
    int m_FramesSinceLoad = 0;
    int m_Frames = 0;
    size_t m_ResidentAfterLast = 0;
    size_t m_Released = 0;
    int m_Releases = 0;
};

}  // namespace sk::render
