/*
 * Keeps the pool of assistant ids and fills number placeholders in saved keys. The pool must be
 * generated before an id is asked for, since an empty pool answers 0.
 */
#include "game/model/Constant.h"

#include "game/model/EntitySerial.h"

namespace sk::game {

void Constant::GameData::GenerateAssistantId() {
    AssistantIdList.clear();
    for (int i = 0; i < 20; ++i) AssistantIdList.push_back({EntitySerial::Next(), false});
}

// Does not reserve the id: until MarkAssistantIdUsed is called, repeated calls return the same
// one.
int32_t Constant::GameData::GetAssistantId() {
    for (auto& [id, used] : AssistantIdList)
        if (!used) return id;
    return 0;
}

void Constant::GameData::MarkAssistantIdUsed(int32_t id) {
    for (auto& [aid, used] : AssistantIdList)
        if (aid == id) used = true;
}

// Layers are names in this engine; the ids are the order they are declared.
int Constant::Layer::DefaultLayerId() { return 0; }
int Constant::Layer::UILayerId() { return 5; }
int Constant::Layer::TargetableObjectLayerId() { return 8; }

std::string FormatKey(const std::string& pattern, int a0, int a1) {
    std::string out;
    out.reserve(pattern.size() + 8);
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only "{0}" and "{1}" match; "{2}" is copied as it stands. "Setting.ShelfData{0}" with 3
        // gives "Setting.ShelfData3".
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
            out += std::to_string(pattern[i + 1] == '0' ? a0 : a1);
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace sk::game
