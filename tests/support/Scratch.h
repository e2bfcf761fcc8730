#pragma once
// A scratch folder of this test process's own: every test runs in a process
// of its own, and several copies of the suite (other worktrees, CI) may run at
// once, so nothing a test writes may sit at a fixed place in the shared /tmp.
#include <filesystem>
#include <string>

namespace sk::test {

// "<temp>/shopkeeper-<pid>/", created on first use and removed when the
// process ends. Ends with a slash, like ::testing::TempDir().
const std::string& ScratchDir();

// The folder `name` inside ScratchDir(), emptied and made anew: a place of
// its own for one run of the game.
std::filesystem::path FreshScratchFolder(const std::string& name);

}  // namespace sk::test
