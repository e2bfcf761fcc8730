// In the leak-checked build (make sanitize): a leak of ours still fails the
// run with the project's suppressions in force, also when the memory was
// handed out by a library such as SDL on our behalf. Each case runs this test
// program again as a child that leaks and reads what the leak checker said.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef SHOPKEEPER_HAS_WINDOW
#include <SDL2/SDL.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
void* volatile g_Kept = nullptr;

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

struct LeakCase {
    const char* name;
    void (*leak)();
    const char* frame;  // what the report must name: our function, or the library
                        // (the system's libraries have no frame pointers, so the
                        // report's stack ends in them)
};

const LeakCase kCases[] = {
    {"ours", LeakAnArrayOfOurs, "LeakAnArrayOfOurs"},
#ifdef SHOPKEEPER_HAS_WINDOW
    {"sdl", LeakASurfaceFromSdl, "libSDL2"},
#endif
};
#endif

}  // namespace

TEST(LeakCheck, ALeakOfOursFailsTheCheckedRunWithTheSuppressionsInForce) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the leak-checked build (make sanitize)";
#else
    namespace fs = std::filesystem;
    if (const char* which = std::getenv("SK_LEAK_CASE")) {
        for (const LeakCase& c : kCases)
            if (std::string(which) == c.name) c.leak();
        return;
    }
    const fs::path suppressions = fs::path(SHOPKEEPER_CONTENT_DIR).parent_path() / "scripts" / "lsan.supp";
    ASSERT_TRUE(fs::exists(suppressions)) << suppressions;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const LeakCase& c : kCases) {
        const fs::path log = fs::path(sk::test::ScratchDir()) / (std::string("leak_") + c.name + ".log");
        const std::string cmd = std::string("SK_LEAK_CASE=") + c.name +
                                " ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=" + suppressions.string() + " " +
                                self + " --gtest_filter=LeakCheck.* > " + log.string() + " 2>&1";
        const int rc = std::system(cmd.c_str());
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        EXPECT_NE(rc, 0) << c.name << ": the leak did not fail the run\n" << text.str();
        EXPECT_NE(text.str().find("detected memory leaks"), std::string::npos) << c.name << "\n" << text.str();
        EXPECT_NE(text.str().find(c.frame), std::string::npos) << c.name << ": the report does not name " << c.frame
                                                               << "\n" << text.str();
    }
#endif
}
