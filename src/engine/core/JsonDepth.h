#pragma once
// How deep arrays and objects nest in a JSON text, counted in one pass
// without building anything. Readers of files a user can edit (content,
// scripts, saves) refuse a text nested deeper than kMaxJsonDepth before
// parsing it: a value nested a hundred thousand deep would otherwise exhaust
// the stack in every recursive walk over it (dumping, copying, building).
#include <cstddef>
#include <string_view>

namespace sk {

inline constexpr size_t kMaxJsonDepth = 128;

inline size_t JsonNestingDepth(std::string_view text) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return deepest;
}

}  // namespace sk
