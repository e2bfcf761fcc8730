/*
 * Formats large numbers for labels, keeps the run's random source and searches or switches
 * transform trees. FormatNumber picks a unit, then sends the quotient through RoundToDecimals,
 * which relies on RoundHalfEven. The seed functions share one static source, which starts itself
 * from system entropy if no seed was set before its first use.
 */
#include "game/services/Extensions.h"

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sk::game {

namespace {

struct Unit {
    double threshold;
    const char* suffix;
};
// Thresholds must stay in ascending order, because FormatNumber searches from the last row down
// and stops at the first that fits.
constexpr std::array<Unit, 7> kUnits{{
    {1, ""},
    {1000, "K"},
    {1000000, "M"},
    {1e9, "G"},
    {1e12, "T"},
    {1e15, "P"},
    {1e18, "E"},
}};

// Indexed by the number of decimals, which is why RoundToDecimals rejects digits above 15 before
// reading it.
constexpr std::array<double, 16> kPowersOfTen{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Round half to even, independent of the floating-point rounding mode.
double RoundHalfEven(double v) {
    double down = std::floor(v);
    double rest = v - down;
    if (rest > 0.5) return down + 1;
    if (rest < 0.5) return down;
    // An exact half goes to the even neighbour: 12.5 gives 12, 13.5 gives 14.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// Rounds to `digits` decimals the way money labels always have: scale,
// round half to even, scale back. Values too large to carry decimals pass.
bool RoundToDecimals(double value, int digits, double& out, std::string& error) {
    if (digits < 0 || digits > 15) {
        error = fmt::format("rounding digits must be between 0 and 15, inclusive (got {})", digits);
        return false;
    }
    if (std::fabs(value) < 1e16) {
        const double scale = kPowersOfTen[static_cast<size_t>(digits)];
        // For 12.75 at one digit: 127.5 rounds to 128, then scales back to 12.8.
        value = RoundHalfEven(value * scale) / scale;
    }
    out = value;
    return true;
}

}  // namespace

std::string Extensions::FormatNumber(int64_t data, int length) {
    // Small and negative numbers return here in full, before length is looked at.
    if (data < 10000) return std::to_string(data);

    const double value = static_cast<double>(data);
    size_t row = kUnits.size() - 1;
    while (row > 1 && kUnits[row].threshold > value) --row;

    // The unit is fixed before rounding: 1234567 at two decimals gives 1.23M, while 999999 at one
    // decimal gives 1000K.
    double q = value / kUnits[row].threshold;
    if (length == 0) {
        q = std::floor(q);
    } else {
        std::string error;
        if (!RoundToDecimals(q, length, q, error)) {
            sk::Log::Warning("数字转换失败，{}", error);
            return {};
        }
    }
    // The quotient is below 1e4 here, so 15 significant digits never need an
    // exponent.
    return fmt::format("{:.15g}{}", q, kUnits[row].suffix);
}

namespace {
struct ChanceSource {
    std::mt19937_64 Generator;
    uint64_t Seed = 0;
    bool Started = false;
};

// A function-local static is built on the first call, so the source is ready whenever it is first
// needed.
ChanceSource& Chance() {
    static ChanceSource source;
    return source;
}
}  // namespace

void Extensions::SetSeed(uint64_t seed) {
    ChanceSource& source = Chance();
    source.Generator.seed(seed);
    source.Seed = seed;
    source.Started = true;
}

// Asking for the seed of an unstarted run starts it, so the number returned is the one behind the
// draws that follow.
uint64_t Extensions::Seed() {
    if (!Chance().Started) SetSeed(EntropySeed());
    return Chance().Seed;
}

uint64_t Extensions::EntropySeed() {
    std::random_device entropy;
    uint64_t seed = 0;
    // Two 32-bit words fill the upper and then the lower half of the seed.
    for (int word = 0; word < 2; ++word) seed = (seed << 32) ^ static_cast<uint64_t>(entropy());
    return seed;
}

uint32_t Extensions::FreshSeed() {
    ChanceSource& source = Chance();
    if (!source.Started) SetSeed(EntropySeed());
    // Each call moves the shared generator on by one, so an added or removed draw changes the
    // later picks of a seeded run.
    return static_cast<uint32_t>(source.Generator() >> 32);
}

sk::Transform* Extensions::FindChildByChild(sk::Transform* transform, const std::string& name) {
    if (transform == nullptr) return nullptr;
    const int count = transform->ChildCount();
    for (int i = 0; i < count; ++i) {
        sk::Transform* child = transform->GetChild(i);
        if (child->name() == name) return child;
    }
    // Kept apart from the loop above; merged, a deep match under the first child would beat a
    // direct second child.
    for (int i = 0; i < count; ++i)
        if (sk::Transform* found = FindChildByChild(transform->GetChild(i), name)) return found;
    return nullptr;
}

namespace {
// Does not test transform for null; its callers do so first.
void CollectNamed(sk::Transform* transform, const std::string& name, std::vector<sk::Transform*>& out) {
    const int count = transform->ChildCount();
    for (int i = 0; i < count; ++i) {
        sk::Transform* child = transform->GetChild(i);
        if (child->name() == name) out.push_back(child);
        CollectNamed(child, name, out);
    }
}
}  // namespace

std::vector<sk::Transform*> Extensions::FindAllChild(sk::Transform* transform, const std::string& name,
                                                     std::vector<sk::Transform*>* result) {
    if (result == nullptr) {
        std::vector<sk::Transform*> found;
        if (transform != nullptr) CollectNamed(transform, name, found);
        return found;
    }
    if (transform != nullptr) CollectNamed(transform, name, *result);
    return *result;
}

void Extensions::ActiveAllChildren(sk::Transform* transform, bool state) {
    if (transform == nullptr) return;
    // Index loop over a count taken first: activation hooks may add children.
    const int count = transform->ChildCount();
    for (int i = 0; i < count; ++i)
        if (sk::Transform* child = transform->GetChild(i)) child->gameObject().SetActive(state);
}

}  // namespace sk::game
