#pragma once
// Small static helpers used all over the game: the short number text of
// money and price labels, a random pick from a list, searches of a child
// hierarchy by name and bulk activation of direct children.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Transform.h"

namespace sk::game {

class Extensions {
public:
    // 9999 stays "9999"; from 10000 on the value is divided by the largest
    // power of a thousand not above it and given a suffix (K, M, G, T, P, E).
    // `length` 0 rounds the quotient down; 1..15 round it to that many
    // decimals, ties to even ("12.2K" for 12250). Any other `length` logs a
    // warning and gives "".
    static std::string FormatNumber(int64_t data, int length);

    // A uniformly chosen element; none for a missing or empty list. Every
    // call starts a new generator from FreshSeed(), so the picks follow the
    // run's seed.
    template <class T>
    static std::optional<T> Random(const std::vector<T>* list) {
        if (list == nullptr || list->empty()) return std::nullopt;
        std::mt19937 generator(FreshSeed());
        std::uniform_int_distribution<size_t> index(0, list->size() - 1);
        return (*list)[index(generator)];
    }
    template <class T>
    static std::optional<T> Random(const std::vector<T>& list) {
        return Random(&list);
    }

    // First descendant named `name`: each level's direct children are looked
    // at before descending, so a direct child beats any deeper match, and a
    // match under the first child beats one under the second.
    static sk::Transform* FindChildByChild(sk::Transform* transform, const std::string& name);

    // Every descendant named `name` (case-sensitive), depth first, a matching
    // parent before its matching descendants; `transform` itself is not
    // tested. The matches are appended to `result` when given, and the whole
    // list is returned.
    static std::vector<sk::Transform*> FindAllChild(sk::Transform* transform, const std::string& name,
                                                    std::vector<sk::Transform*>* result = nullptr);

    // Sets the active flag of each direct child (grandchildren untouched).
    static void ActiveAllChildren(sk::Transform* transform, bool state = true);

    // The game's one source of chance: every random choice of a run (shelf
    // choice, tips, money flights, timing bars, ...) draws from it, so a run
    // started with the same seed and fed the same input plays the same game
    // frame for frame. FreshSeed() is its next number; SetSeed() starts it
    // again from `seed`. A run that never set a seed gets one from the
    // system's entropy on its first draw.
    static uint32_t FreshSeed();
    static void SetSeed(uint64_t seed);
    // The seed the source was last started from.
    static uint64_t Seed();
    // A seed for a run that should differ from the last one (the window):
    // 64 bits of the system's entropy source.
    static uint64_t EntropySeed();
};

}  // namespace sk::game
