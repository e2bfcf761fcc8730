/*
 * Reads a loaded level scene and lists the content mistakes that would spoil play, such as missing
 * upgrade families, free tiers, unguarded shelves, clashing ids and camera views that change
 * nothing. CheckLevelPlay finds the store world and goes through its lists, handing the price
 * rules to the helpers above it. The helpers report through a callback that adds the file and the
 * world's path, so they know only the place inside the world. Mistakes are collected rather than
 * stopping at the first, except when there is no world to look at.
 */
#include "app/LevelChecks.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>

#include "engine/content/ContentResolver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/Camera.h"
#include "game/characters/CameraFollower.h"
#include "game/model/DataRows.h"
#include "game/services/Extensions.h"
#include "game/store/MoneyPileComponent.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

// Gathers the components root by root, in scene order. The pointers belong to the scene and are
// good only as long as it is.
template <class T>
std::vector<T*> AllOf(const Scene& scene) {
    std::vector<T*> out;
    for (auto& root : scene.RootObjects())
        for (T* c : root->GetComponentsInChildren<T>(true)) out.push_back(c);
    return out;
}

// A tier family is usable when the level has one of that type with tiers.
bool HasTiers(const UpgradeConfig& u) {
    const std::string& t = u.UpgradeType;
    if (t == "Storage") return !u.StorageConfig.ChargeSpeedList.empty();
    if (t == "PlayerCapacity") return !u.PlayerCapacityConfig.empty();
    if (t == "AssistantCapacity") return !u.AssistantCapacityConfig.empty();
    if (t == "AssistantSpeed") return !u.AssistantSpeedConfig.empty();
    if (t == "VendingMachineUpgrade") return !u.VendingMachineUpgradeConfig.empty();
    if (t == "CustomerCapacity") return !u.CustomerCapacityConfig.empty();
    if (t == "CustomerSpeed") return !u.CustomerSpeedConfig.empty();
    if (t == "VipTips") return !u.VipTipsConfig.empty();
    // Families without a tier list, such as Assistant1, only have to be present.
    return true;
}

using ErrorAt = std::function<void(const std::string& where, const std::string& what)>;

// One tier of a family as the panels see it: what it costs, the value it
// grants, and where its price stands in the file.
struct PricedTier {
    int64_t Price;
    double Value;
    std::string Where;
};

// The callback picks the granted value, so one price check serves capacities, speeds and tips
// alike. The result keeps the order of the list, which the vending machine branch relies on. The
// second tier under ".UpgradeList[2].PlayerCapacityConfig" is placed at
// ".UpgradeList[2].PlayerCapacityConfig[1].Price".
template <class T, class Value>
std::vector<PricedTier> Priced(const std::vector<T>& tiers, const std::string& where, Value value) {
    std::vector<PricedTier> out;
    for (size_t i = 0; i < tiers.size(); ++i)
        out.push_back({static_cast<int64_t>(tiers[i].Price), static_cast<double>(value(tiers[i])),
                       fmt::format("{0}[{1}].Price", where, i)});
    return out;
}

// Starts from the first tier and not from 0, or tiers of 3 and 5 would have a smallest of 0. An
// empty list gives 0, which does no harm because there is then no tier to check.
double Smallest(const std::vector<PricedTier>& tiers) {
    double v = tiers.empty() ? 0 : tiers.front().Value;
    for (const PricedTier& t : tiers) v = std::min(v, t.Value);
    return v;
}
double Largest(const std::vector<PricedTier>& tiers) {
    double v = tiers.empty() ? 0 : tiers.front().Value;
    for (const PricedTier& t : tiers) v = std::max(v, t.Value);
    return v;
}

// A family's tiers cost money, except the one a level starts with: that one
// is never offered, so it may be priced 0. A panel offers every other tier
// on the way up (or down, for intervals), and a 0 there would show "0" and
// sell it for nothing; a price below 0 would pay the player for buying.
void CheckTierPrices(const std::string& family, const std::vector<PricedTier>& tiers, double start, bool upward,
                     const ErrorAt& error) {
    for (const PricedTier& t : tiers) {
        // The comparison is strict, so a tier equal to the start is not on offer. With capacities
        // 3, 5 and 8 priced 0, 100 and 0 and a start of 3, the first may be free and the last is
        // reported. For intervals starting at 10, a tier of 6 is the one on offer.
        const bool offered = upward ? t.Value > start : t.Value < start;
        // A price below 0 is wrong even for the starting tier, so this is tested before asking
        // whether the tier is offered.
        if (t.Price < 0)
            error(t.Where, fmt::format("the \"{0}\" tier of {1} costs {2}; a price is never below 0", family, t.Value, t.Price));
        else if (t.Price == 0 && offered)
            error(t.Where, fmt::format("the \"{0}\" tier of {1} is offered for sale at 0; only the starting tier ({2}) may be free",
                                       family, t.Value, start));
    }
}

// Every family's tiers against the value the level starts it at.
void CheckUpgradePrices(const UpgradeConfig& u, const std::string& where, const ErrorAt& error) {
    // Each branch supplies three things: the tiers, the starting value and the direction of
    // improvement. A family not named below gets no price check.
    const std::string& t = u.UpgradeType;
    auto capacity = [](const CapacityConfig& c) { return c.Capacity; };
    auto speed = [](const SpeedConfig& c) { return c.Speed; };
    auto amount = [](const TipsConfig& c) { return c.Amount; };
    // The usual case: the level starts at the smallest tier and each larger one is for sale.
    auto fromSmallest = [&](const std::vector<PricedTier>& tiers) { CheckTierPrices(t, tiers, Smallest(tiers), true, error); };
    if (t == "Storage") {
        // The storage starts at its slowest interval; each tier is shorter.
        auto tiers = Priced(u.StorageConfig.ChargeSpeedList, where + ".StorageConfig.ChargeSpeedList",
                            [](const ChargeLevel& c) { return c.Speed; });
        // Here a smaller value is better, so the start is the largest interval and the direction
        // is down.
        CheckTierPrices(t, tiers, Largest(tiers), false, error);
    } else if (t == "PlayerCapacity") {
        fromSmallest(Priced(u.PlayerCapacityConfig, where + ".PlayerCapacityConfig", capacity));
    } else if (t == "AssistantCapacity") {
        fromSmallest(Priced(u.AssistantCapacityConfig, where + ".AssistantCapacityConfig", capacity));
    } else if (t == "AssistantSpeed") {
        fromSmallest(Priced(u.AssistantSpeedConfig, where + ".AssistantSpeedConfig", speed));
    } else if (t == "CustomerCapacity") {
        fromSmallest(Priced(u.CustomerCapacityConfig, where + ".CustomerCapacityConfig", capacity));
    } else if (t == "CustomerSpeed") {
        fromSmallest(Priced(u.CustomerSpeedConfig, where + ".CustomerSpeedConfig", speed));
    } else if (t == "VipTips") {
        // A tip of 0 is never offered either.
        auto tiers = Priced(u.VipTipsConfig, where + ".VipTipsConfig", amount);
        // The start is never taken below 0. Tips of 5 and 10 start at 5, so the 5 may be free;
        // tips of -1 and 5 start at 0, so a free 5 is reported.
        CheckTierPrices(t, tiers, std::max(0.0, Smallest(tiers)), true, error);
    } else if (t == "ExtraMoney") {
        // A level starts without extra money.
        CheckTierPrices(t, Priced(u.ExtraMoneyConfig, where + ".ExtraMoneyConfig", amount), 0, true, error);
    } else if (t == "VipCount") {
        // A level starts without VIPs: the first one is bought like the rest.
        CheckTierPrices(t, Priced(u.VipCountConfig, where + ".VipCountConfig", [](const VipCountConfig& c) { return c.Count; }),
                        0, true, error);
    } else if (t == "VendingMachineUpgrade") {
        // A machine's capacity grows from the smallest; its interval shortens from the largest.
        auto all = Priced(u.VendingMachineUpgradeConfig, where + ".VendingMachineUpgradeConfig",
                          [](const VendingMachineUpgradeConfig& c) { return c.Value; });
        // One list holds both kinds, so it is split before comparing. With capacities 4 and 6 and
        // intervals 10 and 8 the starts are 4 and 10; taken together, an interval would be
        // measured against a capacity.
        for (const char* kind : {"Capacity", "Speed"}) {
            std::vector<PricedTier> tiers;
            // Entry i of the priced list is entry i of the config list, so each tier keeps its
            // place in the file for the message.
            for (size_t i = 0; i < all.size(); ++i)
                if (u.VendingMachineUpgradeConfig[i].UpgradeType == kind) tiers.push_back(all[i]);
            const bool grows = std::string(kind) == "Capacity";
            CheckTierPrices(t + " " + kind, tiers, grows ? Smallest(tiers) : Largest(tiers), grows, error);
        }
    }
}

}  // namespace

// Returns one line for each mistake, as file, place and problem; an empty list means none was
// found. A fileLevel of 0 or less skips the comparison with the level number in the scene.
std::vector<std::string> CheckLevelPlay(const Scene& scene, const std::string& file, int fileLevel,
                                        const ContentResolver& resolver) {
    std::vector<std::string> errors;
    auto games = AllOf<ShoppingGame>(scene);
    if (games.empty()) {
        errors.push_back(file + ": $: a level scene needs a store world (ShoppingGame, Level1, Level2 or Level3)");
        return errors;
    }
    // With several worlds the error is noted and the checks go on with the first one only.
    if (games.size() > 1) errors.push_back(file + ": $: a level scene has exactly one store world, found " + std::to_string(games.size()));
    ShoppingGame& game = *games.front();
    const std::string at = file + ": " + game.gameObject().Path() + "/" + game.TypeName();
    // The place is joined to the world's path without a separator, so it must bring its own: a dot
    // for a field or a space for a remark in brackets.
    auto error = [&](const std::string& where, const std::string& what) { errors.push_back(at + where + ": " + what); };

    if (fileLevel > 0 && game.Level != fileLevel)
        error(".Level", fmt::format("the scene of level {0} says it is level {1}", fileLevel, game.Level));

    // Families the loaders read without a check.
    for (const char* family : {"Storage", "PlayerCapacity", "VendingMachineUpgrade", "VipTips", "CustomerCapacity",
                               "CustomerSpeed", "AssistantCapacity", "AssistantSpeed", "Assistant1", "Assistant2",
                               "Assistant3"}) {
        const UpgradeConfig* u = game.FindUpgrade(family);
        // A missing family and an empty one get different messages, and HasTiers is reached only
        // when there is a family to read.
        if (!u) error(".UpgradeList", fmt::format("no \"{0}\" upgrade family; the level cannot start without it", family));
        else if (!HasTiers(*u)) error(".UpgradeList", fmt::format("the \"{0}\" family has no tiers", family));
    }
    if (!game.OtherConfig.AssistantConfig1.BornPosition)
        error(".OtherConfig.AssistantConfig1.BornPosition", "not set; hired assistants have nowhere to appear");
    if (!game.OtherConfig.CustomerConfig.BornPosition)
        error(".OtherConfig.CustomerConfig.BornPosition", "not set; customers have nowhere to appear");
    if (!game.FindActivity("Checkstand")) error(".ActivityList", "no \"Checkstand\"; customers could never pay");
    if (game.SingleMoneyPileAmount <= 0) error(".SingleMoneyPileAmount", "must be above 0");
    // A price equal to one bundle passes: with bundles of 10, a price of 10 is accepted and 9 is
    // reported.
    if (game.GoodsPrice < game.SingleMoneyPileAmount)
        error(".GoodsPrice", fmt::format("{0} is less than one money bundle ({1}); a sale would pay nothing",
                                         game.GoodsPrice, game.SingleMoneyPileAmount));

    // Every shelf is guarded by a locked function; levels 1 and 5 need a shelf.
    int shelves = 0;
    // Locked functions, cashiers, assistants and money pickups share this one set of ids, so a
    // clash between two kinds is found as well.
    std::map<int32_t, std::string> ids;
    auto claim = [&](int32_t id, const std::string& where) {
        // emplace leaves an existing entry alone, so a second and a third use of an id both name
        // the first place that claimed it.
        auto [it, fresh] = ids.emplace(id, where);
        if (!fresh) error(where, fmt::format("function id {0} is used twice (also {1})", id, it->second));
    };
    for (size_t i = 0; i < game.ActivityList.size(); ++i) {
        const ActivityConfig& a = game.ActivityList[i];
        const std::string where = fmt::format(".ActivityList[{0}]", i);
        if (a.ActivityType == "Shelf") {
            // Counted before its object is looked at, so a shelf without an object is not also
            // reported as a level without shelves.
            ++shelves;
            GameObject* shelf = a.TargetObject.Get();
            if (!shelf) {
                error(where + ".TargetObject", "a shelf needs its object");
                continue;
            }
            bool guarded = false;
            for (const ActivityConfig* lock : game.LockedFunctions())
                guarded |= lock->HasLockedFunctionConfig && lock->LockedFunctionConfig.TargetObject.Get() == shelf;
            if (!guarded) error(where, fmt::format("the shelf '{0}' is guarded by no locked function", shelf->Path()));
        } else if (a.ActivityType == "LockedFunction" && a.HasLockedFunctionConfig) {
            claim(a.LockedFunctionConfig.Id, where + ".LockedFunctionConfig.Id");
        } else if (a.ActivityType == "ChangeLevel") {
            // A target of 0 or less names no level and is not checked. For other targets the scene
            // must exist and must not be the level being left.
            int target = a.ChangeLevelConfig.TargetLevel;
            if (target > 0 && !resolver.Exists(AssetUtility::GetLevelSceneAsset(target)))
                error(where + ".ChangeLevelConfig.TargetLevel",
                      fmt::format("the exit leads to level {0}, which has no scene (Scenes/level_{0}.json)", target));
            if (target > 0 && target == game.Level) error(where + ".ChangeLevelConfig.TargetLevel", "the exit leads to its own level");
        }
    }
    if (shelves == 0 && (game.Level == 1 || game.Level == 5))
        error(".ActivityList", fmt::format("level {0} fills its first shelf at every start and needs one", game.Level));
    for (size_t i = 0; i < game.UpgradeList.size(); ++i) {
        const UpgradeConfig& u = game.UpgradeList[i];
        const std::string where = fmt::format(".UpgradeList[{0}]", i);
        // An id is claimed only from the config that belongs to the entry's type, so the unused
        // configs of other types cause no false clashes.
        if (u.UpgradeType == "Cashier" && u.HasCashierConfig) claim(u.CashierConfig.Id, where + ".CashierConfig.Id");
        if (u.UpgradeType == "Assistant1") claim(u.AssistantConfig1.Id, where + ".AssistantConfig1.Id");
        if (u.UpgradeType == "Assistant2") claim(u.AssistantConfig2.Id, where + ".AssistantConfig2.Id");
        if (u.UpgradeType == "Assistant3") claim(u.AssistantConfig3.Id, where + ".AssistantConfig3.Id");
        CheckUpgradePrices(u, where, error);
    }
    // An id of 0 counts as having none, so several pickups may share it.
    for (MoneyPileComponent* pile : AllOf<MoneyPileComponent>(scene))
        if (pile->Id != 0) claim(pile->Id, " (money pickup " + pile->gameObject().Path() + ")");

    // Camera views: a number in a sensible range, and wider than the view
    // the level starts with, or buying the zone changes nothing on screen.
    float startView = 0;
    for (CameraFollower* f : AllOf<CameraFollower>(scene))
        if (auto* cam = f->GetComponent<Camera>()) startView = cam->FieldOfView;
    for (const ActivityConfig* a : game.LockedFunctions()) {
        GameObject* zone = a->TargetObject.Get();
        if (!zone) continue;
        Transform* marker = Extensions::FindChildByChild(&zone->transform(), "ChangeView");
        // A zone without the marker is no mistake: it simply leaves the view as it is.
        if (!marker) continue;
        const std::string where = " (camera view of " + zone->Path() + ")";
        if (marker->ChildCount() == 0) {
            error(where, "the ChangeView marker has no child naming the view");
            continue;
        }
        // The name of the marker's first child is the view itself, written as a number of degrees.
        const std::string& text = marker->GetChild(0)->name();
        char* end = nullptr;
        float view = std::strtof(text.c_str(), &end);
        // The whole name must be a number. "60" is read to its end, "60deg" stops at the d, and
        // "wide" yields no number at all; the last two are reported.
        if (end == text.c_str() || *end != '\0') {
            error(where, "'" + text + "' is not a number of degrees");
            continue;
        }
        // Both limits are themselves allowed. A view outside them gets only this message, and one
        // equal to the starting view is reported below, since 60 after 60 changes nothing.
        if (view < kMinCameraView || view > kMaxCameraView)
            error(where, fmt::format("{0} degrees is outside {1} to {2}", text, kMinCameraView, kMaxCameraView));
        else if (view <= startView)
            error(where, fmt::format("{0} degrees does not widen the starting view of {1}", text, startView));
    }
    return errors;
}

}  // namespace sk::game
