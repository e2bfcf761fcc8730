#pragma once
// A scratch folder of this test process's own: every test runs in a process
// of its own, and several copies of the suite (other worktrees, CI) may run at
// once, so nothing a test writes may sit at a fixed place in the shared /tmp.
#include <string>

namespace sk::test {

// "<temp>/shopkeeper-<pid>/", created on first use and removed when the
// process ends. Ends with a slash, like ::testing::TempDir().
const std::string& ScratchDir();

}  // namespace sk::test
