// libFuzzer entry: any bytes through the content reader (see src/app/FuzzTargets.h).
#include <cstddef>
#include <cstdint>

#include "app/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return sk::game::FuzzContent(data, size); }
