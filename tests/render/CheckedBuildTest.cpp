// In the checked build (make sanitize): the faults the build is there for end
// the run. A leak of ours fails it with the project's suppressions in force,
// also when the memory was handed out by a library such as SDL on our behalf;
// a heap overrun, a signed overflow and a float too large for the integer it
// is made into stop it. Each case runs this test program again as a child
// that commits the fault, and reads what the checker said.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#ifdef SHOPKEEPER_HAS_WINDOW
#include <SDL2/SDL.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
namespace fs = std::filesystem;

void* volatile g_Kept = nullptr;
volatile double g_Huge = 1e30;
volatile int64_t g_Big = std::numeric_limits<int64_t>::max();
volatile int g_Sink = 0;

__attribute__((noinline)) void LeakAnArrayOfOurs() {
    g_Kept = new char[48];
    g_Kept = nullptr;
}

#ifdef SHOPKEEPER_HAS_WINDOW
__attribute__((noinline)) void LeakASurfaceFromSdl() {
    g_Kept = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    g_Kept = nullptr;
}
#endif

__attribute__((noinline)) void ReadPastAnArray() {
    char* a = new char[8];
    g_Kept = a;
    g_Sink = static_cast<char*>(g_Kept)[8];
    delete[] a;
}

__attribute__((noinline)) void OverflowASignedSum() { g_Big = g_Big + 1; }

__attribute__((noinline)) void MakeAHugeFloatAnInt() { g_Sink = static_cast<int>(g_Huge); }

struct Fault {
    const char* name;
    void (*commit)();
    const char* said;   // what the checker's report must contain
    const char* names;  // our function or the library the report names (the
                        // system's libraries have no frame pointers, so a
                        // stack through them ends there)
};

const Fault kFaults[] = {
    {"leak", LeakAnArrayOfOurs, "detected memory leaks", "LeakAnArrayOfOurs"},
#ifdef SHOPKEEPER_HAS_WINDOW
    {"sdl_leak", LeakASurfaceFromSdl, "detected memory leaks", "libSDL2"},
#endif
    {"heap_overrun", ReadPastAnArray, "heap-buffer-overflow", "ReadPastAnArray"},
    {"signed_overflow", OverflowASignedSum, "signed integer overflow", "CheckedBuildTest.cpp"},
    {"float_to_int", MakeAHugeFloatAnInt, "is outside the range of representable values", "CheckedBuildTest.cpp"},
};
#endif

}  // namespace

TEST(CheckedBuild, LeaksAndUndefinedBehaviourOfOursFailTheRun) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the checked build (make sanitize)";
#else
    if (const char* which = std::getenv("SK_CHECKED_FAULT")) {
        for (const Fault& f : kFaults)
            if (std::string(which) == f.name) f.commit();
        return;
    }
    const fs::path suppressions = fs::path(SHOPKEEPER_CONTENT_DIR).parent_path() / "scripts" / "lsan.supp";
    ASSERT_TRUE(fs::exists(suppressions)) << suppressions;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const Fault& f : kFaults) {
        const fs::path log = fs::path(sk::test::ScratchDir()) / (std::string("fault_") + f.name + ".log");
        const std::string cmd = std::string("SK_CHECKED_FAULT=") + f.name +
                                " ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=" + suppressions.string() +
                                " UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 " + self +
                                " --gtest_filter=CheckedBuild.* > " + log.string() + " 2>&1";
        const int rc = std::system(cmd.c_str());
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        EXPECT_NE(rc, 0) << f.name << ": the fault did not fail the run\n" << text.str();
        EXPECT_NE(text.str().find(f.said), std::string::npos) << f.name << "\n" << text.str();
        EXPECT_NE(text.str().find(f.names), std::string::npos) << f.name << ": the report does not name " << f.names
                                                               << "\n" << text.str();
    }
#endif
}
