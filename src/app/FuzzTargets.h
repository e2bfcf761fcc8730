#pragma once
// One entry per reader of files a user can hand the game: the content
// loader, the save reader with import, and the script reader. Each takes any
// bytes and must return without crashing, hanging or leaking; libFuzzer
// drives them (fuzz/), and the test suite replays a small corpus through them
// (fuzz/corpus/<target>/).
#include <cstddef>
#include <cstdint>

namespace sk::game {

int FuzzContent(const uint8_t* data, size_t size);
int FuzzSave(const uint8_t* data, size_t size);
int FuzzScript(const uint8_t* data, size_t size);

}  // namespace sk::game
