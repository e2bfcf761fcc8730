#include "render/DriverMemory.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#ifdef __linux__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace sk::render {

namespace {

struct Range {
    uintptr_t Begin = 0, End = 0;
    MappingUse Use;
};

// One pass over /proc/self/smaps: each mapping with its address range.
std::vector<Range> ReadRanges() {
    std::vector<Range> out;
#ifdef __linux__
    std::ifstream in("/proc/self/smaps");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // A mapping's header is "begin-end perms offset dev inode [path]";
        // its fields are "Name:   value kB".
        size_t colon = line.find(':');
        size_t dash = line.find('-');
        bool header = std::isxdigit(static_cast<unsigned char>(line[0])) && dash != std::string::npos &&
                      (colon == std::string::npos || dash < colon);
        if (header) {
            Range r;
            char* end = nullptr;
            r.Begin = std::strtoull(line.c_str(), &end, 16);
            r.End = std::strtoull(end + 1, &end, 16);
            std::istringstream rest(end);
            std::string perms, offset, dev, inode, path;
            rest >> perms >> offset >> dev >> inode;
            std::getline(rest >> std::ws, path);
            r.Use.Writable = perms.size() > 1 && perms[1] == 'w';
            size_t slash = path.find_last_of('/');
            r.Use.Name = slash == std::string::npos ? path : path.substr(slash + 1);
            out.push_back(std::move(r));
            continue;
        }
        if (out.empty() || colon == std::string::npos) continue;
        auto bytes = [&] { return static_cast<size_t>(std::strtoull(line.c_str() + colon + 1, nullptr, 10)) * 1024; };
        if (line.compare(0, colon, "Rss") == 0)
            out.back().Use.Resident = bytes();
        else if (line.compare(0, colon, "Anonymous") == 0)
            out.back().Use.Anonymous = bytes();
    }
#endif
    return out;
}

size_t StatusField(const char* name) {
#ifdef __linux__
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return static_cast<size_t>(std::strtoull(line.c_str() + n + 1, nullptr, 10)) * 1024;
#else
    (void)name;
#endif
    return 0;
}

}  // namespace

std::vector<MappingUse> ReadMappings() {
    std::vector<MappingUse> out;
    for (Range& r : ReadRanges()) out.push_back(std::move(r.Use));
    return out;
}

bool IsRasterizerLibrary(const std::string& name) {
    auto endsWith = [&](const char* tail) {
        size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    return name.rfind("libLLVM", 0) == 0 || endsWith("_dri.so");
}

size_t ReleaseFilePages(const std::function<bool(const std::string&)>& which) {
    size_t released = 0;
#ifdef __linux__
    for (const Range& r : ReadRanges()) {
        const MappingUse& u = r.Use;
        // Only pages that are the file's own: a page the process wrote
        // (relocations, data) would be lost, so such a mapping is kept whole.
        if (u.Writable || u.Anonymous != 0 || u.Resident == 0 || u.Name.empty() || u.Name[0] == '[') continue;
        if (!which(u.Name)) continue;
        if (madvise(reinterpret_cast<void*>(r.Begin), r.End - r.Begin, MADV_DONTNEED) == 0) released += u.Resident;
    }
#else
    (void)which;
#endif
    return released;
}

size_t ProcessResident() { return StatusField("VmRSS"); }
size_t ProcessPeakResident() { return StatusField("VmHWM"); }

size_t ReturnUnusedMemory() {
    size_t before = ProcessResident();
    ReleaseFilePages(IsRasterizerLibrary);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    size_t after = ProcessResident();
    return before > after ? before - after : 0;
}

MemoryKeeper::MemoryKeeper() {
#ifdef __GLIBC__
    // Every frame the driver allocates and frees buffers of up to a few
    // megabytes (the world's vertices, its bins). Left to itself, the heap
    // hands blocks that large to fresh mappings, or gives the top of the heap
    // back after each free, and every frame then faults all those pages in
    // again: half a million page faults a minute and about 3 ms of the main
    // thread a frame on the software rasteriser. Fixed thresholds keep them on
    // the heap; the keeper trims the heap itself at the moments it chooses.
    mallopt(M_MMAP_THRESHOLD, kHeapBlocks);
    mallopt(M_TRIM_THRESHOLD, kHeapSlack);
#endif
}

void MemoryKeeper::Now() {
    m_Released += ReturnUnusedMemory();
    ++m_Releases;
    m_ResidentAfterLast = ProcessResident();
}

void MemoryKeeper::AfterFrame() {
    ++m_FramesSinceLoad;
    ++m_Frames;
    for (int f : kAfterLoad)
        if (m_FramesSinceLoad == f) return Now();
    if (m_Frames % kCheckEvery == 0 && ProcessResident() > m_ResidentAfterLast + kGrowth) Now();
}

}  // namespace sk::render
