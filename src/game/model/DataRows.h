/*
 * Holds plain records that the reflection layer can fill by field name, plus helpers that turn a
 * short asset name or a level number into a path under Assets/GameMain. Each record lists its own
 * members in a static Reflect, so a member left out of that list is unknown to whatever walks it.
 * The helpers keep no state and only join strings: they neither check that an asset exists nor add
 * an extension.
 */
#pragma once
// Rows of the data tables under content/DataTables.
#include <string>

#include "engine/core/Reflect.h"

namespace sk::game {

struct DRScene {
    int Id = 0;
    std::string AssetName;
    std::string Comment;
    static void Reflect(FieldList<DRScene>& f) { f("Id", &DRScene::Id)("AssetName", &DRScene::AssetName)("Comment", &DRScene::Comment); }
};

struct DREntity {
    int Id = 0;
    std::string AssetName;
    std::string Comment;
    static void Reflect(FieldList<DREntity>& f) { f("Id", &DREntity::Id)("AssetName", &DREntity::AssetName)("Comment", &DREntity::Comment); }
};

struct DRUIForm {
    int Id = 0;
    std::string AssetName;
    // A new row object begins in the group "Default" with both flags off, until something writes
    // other values into it.
    std::string UIGroupName = "Default";
    bool AllowMultiInstance = false;
    bool PauseCoveredUIForm = false;
    std::string Comment;
    // The texts are the names the members are looked up by, so renaming a C++ member leaves the
    // table format alone as long as its text stays the same.
    static void Reflect(FieldList<DRUIForm>& f) {
        f("Id", &DRUIForm::Id)("AssetName", &DRUIForm::AssetName)("UIGroupName", &DRUIForm::UIGroupName)(
            "AllowMultiInstance", &DRUIForm::AllowMultiInstance)("PauseCoveredUIForm", &DRUIForm::PauseCoveredUIForm)(
            "Comment", &DRUIForm::Comment);
    }
};

struct DRMusic {
    int Id = 0;
    std::string AssetName;
    std::string Comment;
    static void Reflect(FieldList<DRMusic>& f) { f("Id", &DRMusic::Id)("AssetName", &DRMusic::AssetName)("Comment", &DRMusic::Comment); }
};

struct DRSound {
    int Id = 0;
    std::string AssetName;
    int Priority = 0;
    bool Loop = false;
    // Starts at 1, unlike the other numbers of the row, which start at 0.
    float Volume = 1;
    std::string Comment;
    static void Reflect(FieldList<DRSound>& f) {
        f("Id", &DRSound::Id)("AssetName", &DRSound::AssetName)("Priority", &DRSound::Priority)("Loop", &DRSound::Loop)(
            "Volume", &DRSound::Volume)("Comment", &DRSound::Comment);
    }
};

// Asset names of the content folders.
struct AssetUtility {
    static std::string GetSceneAsset(const std::string& name) { return "Assets/GameMain/Scenes/" + name; }
    // Level 3 gives "Assets/GameMain/Scenes/level_3"; the number is written as it is, without
    // padding or a range check.
    static std::string GetLevelSceneAsset(int level) { return "Assets/GameMain/Scenes/level_" + std::to_string(level); }
    static std::string GetEntityAsset(const std::string& name) { return "Assets/GameMain/Entities/" + name; }
    static std::string GetUIFormAsset(const std::string& name) { return "Assets/GameMain/UI/UIForms/" + name; }
};

}  // namespace sk::game
