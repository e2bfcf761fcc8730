// Giving back the rasteriser libraries' file pages: only clean copies of a
// file go, anything the process wrote stays.
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW
#ifdef __linux__

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "render/DriverMemory.h"
#include "support/Scratch.h"

using namespace sk::render;

// The accepted names include both places a version can stand, before .so in libLLVM-15.so.1 and
// after it in libLLVM.so.17. The rejected names hold near misses: libdri_helper.so contains "dri"
// but does not end in _dri.so, and the empty name and [heap] belong to no library.
TEST(DriverMemoryTest, TheRasterizerLibrariesAreTheCompilerAndTheDriverModule) {
    struct Case {
        const char* name;
        bool rasterizer;
    } cases[] = {
        {"libLLVM-15.so.1", true}, {"libLLVM.so.17", true},   {"swrast_dri.so", true},
        {"radeonsi_dri.so", true}, {"libc.so.6", false},      {"libGL.so.1.7.0", false},
        {"shopkeeper", false},     {"libdri_helper.so", false}, {"", false},
        {"[heap]", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRasterizerLibrary(c.name), c.rasterizer) << c.name;
}

namespace {
constexpr size_t kPages = 64;

// One file can show up as several mappings, so their resident sizes are added up. The name
// compared is the bare file name without its directory, and a file that is not mapped gives 0.
size_t ResidentOf(const std::string& name) {
    size_t total = 0;
    for (const MappingUse& u : ReadMappings())
        if (u.Name == name) total += u.Resident;
    return total;
}

struct MappedFixture : ::testing::Test {
    std::string name;
    std::filesystem::path path;
    size_t size = 0;
    int fd = -1;

    // The size is a whole number of pages, so no mapping ends in a partly filled one. Byte i is
    // 'a' + i % 26, and since 26 does not divide a page, neighbouring pages differ: with 4096-byte
    // pages, page 1 starts with 'o' (4096 % 26 = 14). The stream is closed before the file is
    // opened for mapping, so that the buffered bytes have reached it.
    void SetUp() override {
        size = kPages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
        path = std::filesystem::path(sk::test::ScratchDir()) / "pretend_dri.so";
        name = path.filename().string();
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i) out.put(static_cast<char>('a' + i % 26));
        out.close();
        fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        if (fd >= 0) ::close(fd);
    }
    // Reads one byte in every 512, a step smaller than a page, so each page is brought into
    // memory. The volatile pointer and sink keep the compiler from dropping reads whose sum nobody
    // uses.
    static void Touch(const unsigned char* p, size_t n) {
        const volatile unsigned char* v = p;
        unsigned sum = 0;
        for (size_t i = 0; i < n; i += 512) sum += v[i];
        volatile unsigned sink = sum;
        (void)sink;
    }
    static bool Intact(const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (p[i] != 'a' + i % 26) return false;
        return true;
    }
};
}  // namespace

TEST_F(MappedFixture, CleanReadOnlyPagesAreDroppedAndReadBackTheSame) {
    void* m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ASSERT_NE(m, MAP_FAILED);
    auto* p = static_cast<const unsigned char*>(m);
    Touch(p, size);
    ASSERT_GT(ResidentOf(name), 0u);
    size_t released = ReleaseFilePages([&](const std::string& n) { return n == name; });
    EXPECT_GT(released, 0u);
    // This has to be asked before Intact runs, because reading the bytes again brings the pages
    // back into the process.
    EXPECT_EQ(ResidentOf(name), 0u) << "the clean pages left the process";
    EXPECT_TRUE(Intact(p, size)) << "and read back as the file";
    munmap(m, size);
}

TEST_F(MappedFixture, PagesTheProcessWroteAreNeverDropped) {
    // Like a library's relocated tables: written after mapping, then made
    // read-only; dropping them would bring back the file's unrelocated bytes.
    struct Case {
        const char* what;
        bool readOnlyAfterwards;
    } cases[] = {{"written, then read-only", true}, {"still writable", false}};
    for (const Case& c : cases) {
        void* m = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        ASSERT_NE(m, MAP_FAILED);
        auto* p = static_cast<unsigned char*>(m);
        Touch(p, size);
        // With MAP_PRIVATE the write copies just the page it hits, page 32 of 64, and leaves the
        // file alone. 'X' is outside the file's a to z, so finding it later proves that the copy
        // survived.
        p[size / 2] = 'X';  // one page of the process's own
        if (c.readOnlyAfterwards) {
            // The mapping now has the same protection as the clean one in the test above, so
            // protection alone cannot tell the two apart.
            ASSERT_EQ(mprotect(m, size, PROT_READ), 0);
        }
        size_t before = ResidentOf(name);
        // Zero is expected although 63 of the 64 pages are still clean: one written page keeps its
        // whole mapping.
        EXPECT_EQ(ReleaseFilePages([&](const std::string& n) { return n == name; }), 0u) << c.what;
        EXPECT_EQ(ResidentOf(name), before) << c.what;
        EXPECT_EQ(p[size / 2], 'X') << c.what << ": the written byte survives";
        // Unmapping here keeps the next case from counting this mapping too, since both carry the
        // same file name.
        munmap(m, size);
    }
}

TEST_F(MappedFixture, OnlyTheChosenFilesAreTouched) {
    void* m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ASSERT_NE(m, MAP_FAILED);
    Touch(static_cast<const unsigned char*>(m), size);
    size_t before = ResidentOf(name);
    ReleaseFilePages([](const std::string& n) { return n == "no_such_library.so"; });
    EXPECT_EQ(ResidentOf(name), before);
    munmap(m, size);
}

TEST(DriverMemoryTest, TheProcessReportsItsResidentMemory) {
    EXPECT_GT(ProcessResident(), 1u << 20);
    EXPECT_GE(ProcessPeakResident(), ProcessResident());
}

#else
TEST(DriverMemoryTest, NeedsLinux) { GTEST_SKIP() << "mappings are read from /proc"; }
#endif
#else
TEST(DriverMemoryTest, NeedsTheWindowLibrary) { GTEST_SKIP() << "built without the window renderer"; }
#endif
