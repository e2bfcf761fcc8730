/*
 * Gathers fixed names and numbers in nested structs that serve as scopes and are used without an
 * instance. The assistant id pool is the one part that changes at run time, and the whole program
 * shares it. Key patterns with numbered placeholders go through FormatKey before they reach the
 * settings store.
 */
#pragma once
// Constants of the game: saved keys, the assistant id pool, layers and
// asset priorities.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sk::game {

struct Constant {
    // These strings identify values in players' saved settings, so changing one leaves the value
    // stored under the old text unread. A key without a placeholder names a single value; one with
    // "{0}" names a separate value for each number filled in.
    struct Setting {
        static constexpr const char* Language = "Setting.Language";
        // This placeholder takes a group name, which FormatKey cannot supply because it inserts
        // integers only. Filled with "Music", it gives the same text as MusicMuted below, so the
        // pattern and the written-out keys must stay in step.
        static constexpr const char* SoundGroupMuted = "Setting.{0}Muted";
        static constexpr const char* SoundGroupVolume = "Setting.{0}Volume";
        static constexpr const char* MusicMuted = "Setting.MusicMuted";
        static constexpr const char* MusicVolume = "Setting.MusicVolume";
        static constexpr const char* SoundMuted = "Setting.SoundMuted";
        static constexpr const char* SoundVolume = "Setting.SoundVolume";
        static constexpr const char* UISoundMuted = "Setting.UISoundMuted";
        static constexpr const char* UISoundVolume = "Setting.UISoundVolume";
        static constexpr const char* UserSetting = "Setting.User";
        static constexpr const char* CurrentLevel = "Setting.CurrentLevel";
        static constexpr const char* UserMoney = "Setting.UserMoney";
        static constexpr const char* CheckstandMoney = "Setting.CheckstandMoney{0}";
        static constexpr const char* UnlockedFunctions = "Setting.UnlockedFunctions{0}";
        static constexpr const char* Cashier = "Setting.Cashier{0}";
        // The number follows the digit directly: Assistant1 filled with 3 is
        // "Setting.Assistant13".
        static constexpr const char* Assistant1 = "Setting.Assistant1{0}";
        static constexpr const char* Assistant2 = "Setting.Assistant2{0}";
        static constexpr const char* Assistant3 = "Setting.Assistant3{0}";
        static constexpr const char* MaxCapacity = "Setting.MaxCapacity";
        static constexpr const char* ChargeSpeed = "Setting.ChargeSpeed";
        static constexpr const char* AssistantSpeed = "Setting.AssistantSpeed{0}";
        static constexpr const char* AssistantCapacity = "Setting.AssistantCapacity{0}";
        static constexpr const char* VipPopularity = "Setting.VipPopularity{0}";
        static constexpr const char* VipTips = "Setting.VipTips{0}";
        static constexpr const char* CustomerCapacity = "Setting.CustomerCapacity{0}";
        static constexpr const char* CustomerSpeed = "Setting.CustomerSpeed";
        static constexpr const char* ExtraMoney = "Setting.ExtraMoney{0}";
        // Takes two numbers: 1 and 4 give "Setting.vendingMachineSpeed1-4". The lower-case v is
        // part of the stored key.
        static constexpr const char* VendingMachineSpeed = "Setting.vendingMachineSpeed{0}-{1}";
        static constexpr const char* VendingMachineCapacity = "Setting.vendingMachineCapacity{0}-{0}";
        static constexpr const char* UpgradeItem = "Setting.UpgradeItem{0}";
        static constexpr const char* GuideProgress = "Setting.GuideProgress";
        static constexpr const char* ShelfData = "Setting.ShelfData{0}";
    };

    struct GameData {
        // Pre-generated assistant entity ids in generation order; true = in use.
        static inline std::vector<std::pair<int32_t, bool>> AssistantIdList;
        static constexpr const char* DollarLabelText = "<sprite=\"customfont2\" index=\"2\">";
        // Replaces the whole pool with twenty new unused ids. Ids from the previous pool are then
        // unknown to MarkAssistantIdUsed.
        static void GenerateAssistantId();
        // The first id not yet in use, or 0 when all are.
        static int32_t GetAssistantId();
        // An id outside the pool is ignored. A used id is not given back singly; it stays used
        // until the pool is generated again.
        static void MarkAssistantIdUsed(int32_t id);
    };

    // Names and ids are stated separately, the ids in Constant.cpp, so a change to a layer has to
    // be made in both places.
    struct Layer {
        static constexpr const char* DefaultLayerName = "Default";
        static constexpr const char* UILayerName = "UI";
        static constexpr const char* TargetableObjectLayerName = "Targetable Object";
        static int DefaultLayerId();
        static int UILayerId();
        static int TargetableObjectLayerId();
    };

    // All kinds of asset share one scale, from 0 for scenes to 100 for configs, data tables and
    // dictionaries. Equal numbers set no order between their kinds.
    struct AssetPriority {
        static constexpr int ConfigAsset = 100;
        static constexpr int DataTableAsset = 100;
        static constexpr int DictionaryAsset = 100;
        static constexpr int FontAsset = 50;
        static constexpr int MusicAsset = 20;
        static constexpr int SceneAsset = 0;
        static constexpr int SoundAsset = 30;
        static constexpr int UIFormAsset = 50;
        static constexpr int UISoundAsset = 30;
        static constexpr int EffectAsset = 80;
    };
};

// "{0}" and "{1}" filled the way the saved keys expect; a pattern without
// placeholders passes through unchanged.
std::string FormatKey(const std::string& pattern, int a0, int a1 = 0);

}  // namespace sk::game
