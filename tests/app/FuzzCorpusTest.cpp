// The committed fuzz corpus (fuzz/corpus/<reader>/): the hostile inputs found
// by hand and by the fuzzers, replayed through the same entries libFuzzer
// drives. Each must come back without a crash, a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/FuzzTargets.h"

namespace {
namespace fs = std::filesystem;

int Replay(const std::string& reader, int (*entry)(const uint8_t*, size_t)) {
    fs::path dir = fs::path(SHOPKEEPER_CONTENT_DIR) / ".." / "fuzz" / "corpus" / reader;
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++files;
    }
    return files;
}
}  // namespace

TEST(FuzzCorpus, ContentLoaderTakesEveryCaseWithoutCrashing) { EXPECT_GE(Replay("content", sk::game::FuzzContent), 5); }
TEST(FuzzCorpus, SaveReaderAndImportTakeEveryCaseWithoutCrashing) { EXPECT_GE(Replay("save", sk::game::FuzzSave), 5); }
TEST(FuzzCorpus, ScriptReaderTakesEveryCaseWithoutCrashing) { EXPECT_GE(Replay("script", sk::game::FuzzScript), 5); }
