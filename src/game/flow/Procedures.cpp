/*
 * Takes the game from launch through splash, resource check and preload into the main procedure.
 * The start-up states prepare in OnEnter and switch from OnUpdate, where a flag or a map of flags
 * says whether the work is done. Editor resource mode goes from the splash straight to the
 * preload. The main procedure owns the game modes, opens the two forms, chooses the level to load
 * and passes frame updates to the current mode.
 */
#include "game/flow/Procedures.h"

#include "engine/content/ContentResolver.h"

#include <filesystem>

#include "game/services/MyAndroid.h"
#include "game/services/BuiltinDataComponent.h"
#include "game/model/DataRows.h"
#include "game/services/GameEntry.h"
#include "game/services/LevelSceneManager.h"
#include "engine/core/BaseComponent.h"
#include "engine/content/DataTable.h"
#include "engine/core/Engine.h"
#include "engine/framework/FormManager.h"
#include "engine/content/Localization.h"
#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/Constant.h"
#include "game/world/UserComponent.h"

namespace sk::game {

void ProcedureLaunch::OnEnter(ProcedureOwner& fsm) {
    FsmState::OnEnter(fsm);
    Log::Info("Game Framework Version: {}", BaseComponent::Version);
    if (GameEntry::BuiltinData.Need()) GameEntry::BuiltinData->InitBuildInfo();
    Log::Info("Init sound settings complete.");
}

void ProcedureLaunch::OnUpdate(ProcedureOwner& fsm, float, float) { ChangeState<ProcedureSplash>(fsm); }

void ProcedureSplash::OnEnter(ProcedureOwner& fsm) {
    FsmState::OnEnter(fsm);
    animEnd = false;
    // The routine writes to this object a second later, so the procedure has to outlive the wait.
    if (GameEntry::Base.Need()) GameEntry::Base->StartRoutine(Routine().Wait(1.0f).Then([this] { animEnd = true; }));
}

void ProcedureSplash::OnUpdate(ProcedureOwner& fsm, float, float) {
    if (!animEnd) return;
    // Editor mode is tested first and so wins when package mode is set as well.
    if (GameEntry::Base.Need() && GameEntry::Base->EditorResourceMode) {
        Log::Info("Editor resource mode detected.");
        ChangeState<ProcedurePreload>(fsm);
    } else if (GameEntry::Base.Need() && GameEntry::Base->Mode == ResourceMode::Package) {
        Log::Info("Package resource mode detected.");
        ChangeState<ProcedureInitResources>(fsm);
    } else {
        Log::Info("未实现的模式....");
    }
}

void ProcedureInitResources::OnEnter(ProcedureOwner& fsm) {
    FsmState::OnEnter(fsm);
    // Packaged content is the same folder of files: nothing to unpack.
    m_InitResourcesComplete = GameEntry::Resource.Need() != nullptr;
    if (m_InitResourcesComplete) Log::Info("Init resources complete.");
}

void ProcedureInitResources::OnUpdate(ProcedureOwner& fsm, float, float) {
    if (m_InitResourcesComplete) ChangeState<ProcedurePreload>(fsm);
}

void ProcedurePreload::OnEnter(ProcedureOwner& fsm) {
    FsmState::OnEnter(fsm);
    // Results of an earlier entry must not count for this one.
    m_LoadedFlag.clear();
    DataTableManager* tables = GameEntry::DataTable.Need();
    // Files each result under a prefixed key such as "DataTable.Music". A failed table leaves
    // false there, which OnUpdate waits on.
    auto table = [&](const std::string& name, bool ok) { m_LoadedFlag["DataTable." + name] = ok; };
    if (tables) {
        table("UIForm", tables->Load<DRUIForm>("UIForm") != nullptr);
        table("Music", tables->Load<DRMusic>("Music") != nullptr);
        table("Sound", tables->Load<DRSound>("Sound") != nullptr);
        table("Entity", tables->Load<DREntity>("Entity") != nullptr);
        table("Scene", tables->Load<DRScene>("Scene") != nullptr);
    }
    if (GameEntry::Localization.Need() && GameEntry::Resource.Need()) {
        std::string language = Localization::SystemLanguage();
        // The saved language wins, and the system language is only the default for when none is
        // stored. If the chosen dictionary fails to load, English is tried once, unless it was the
        // choice already: a saved "fr" without a dictionary ends up as "en".
        if (GameEntry::Setting.Need()) language = GameEntry::Setting->GetString(Constant::Setting::Language, language);
        std::string err;
        bool ok = GameEntry::Localization->Load(*GameEntry::Resource.Need(), language, &err);
        if (!ok && language != "en") ok = GameEntry::Localization->Load(*GameEntry::Resource.Need(), "en", &err);
        if (!ok) Log::Error("Can not load dictionary 'Default': {}", err);
        m_LoadedFlag["Dictionary.Default"] = ok;
    }
    // Text is drawn with the machine's CJK font when it has one; without it
    // the window draws with its fallback, so a missing font does not hold
    // up the start.
    m_LoadedFlag["Font.MainFont"] = true;
}

void ProcedurePreload::OnUpdate(ProcedureOwner& fsm, float, float) {
    // Flags are written only in OnEnter, so a single false one keeps the run in this state.
    for (auto& [name, loaded] : m_LoadedFlag)
        if (!loaded) return;
    Log::Info("==============Load All OK!");
    ChangeState<ProcedureMain>(fsm);
}

void ProcedureMain::OnInit(ProcedureOwner& fsm) {
    FsmState::OnInit(fsm);
    // Created once here, so that OnEnter finds it on each entry; the map's operator[] would
    // otherwise insert a null pointer, which OnEnter dereferences.
    m_Games[GameMode::Default] = std::make_unique<DefaultGame>();
    MyAndroid::ShowBanner();
}

void ProcedureMain::OnEnter(ProcedureOwner& fsm) {
    FsmState::OnEnter(fsm);
    m_CurrentGame = m_Games[GameMode::Default].get();
    m_CurrentGame->Initialize();
    if (GameEntry::UI.Need()) {
        GameEntry::UI->OpenUIForm(AssetUtility::GetUIFormAsset("UITouchForm"), "Default", 50, true);
        GameEntry::UI->OpenUIForm(AssetUtility::GetUIFormAsset("UIMoneyForm"), "Default", 50, false);
    }
    LevelSceneManager* levels = LevelSceneManager::Instance();
    // The handler needs its own token to remove itself, but the token exists only after Add has
    // returned. Both sides therefore share one heap integer, filled in after the handler was
    // built. The load handler below works the same way, and each drops out at its first report.
    auto loadUpdateToken = std::make_shared<int>(0);
    *loadUpdateToken = levels->OnLevelSceneLoadUpdate.Add(
        [levels, loadUpdateToken](const std::string&, const UserData&, float) {
            levels->OnLevelSceneLoadUpdate.Remove(*loadUpdateToken);
        });
    auto loadToken = std::make_shared<int>(0);
    *loadToken = levels->OnLevelSceneLoad.Add(
        [levels, loadToken](const std::string&, const UserData&) { levels->OnLevelSceneLoad.Remove(*loadToken); });
    Log::Info("开始加载场景 >>{}", Engine::Get().clock().Time());
    // Level 0 stands for no saved level and leads to the scene table below; other numbers name a
    // level scene directly.
    int level = GameEntry::Setting.Need() ? GameEntry::Setting->GetInt(Constant::Setting::CurrentLevel, 0) : 0;
    // A save from another build may name a level this one does not ship:
    // start at the first level rather than in an empty world.
    if (level != 0 && GameEntry::Resource.Need() && !GameEntry::Resource->Exists(AssetUtility::GetLevelSceneAsset(level))) {
        Log::Warning("The saved level {0} has no scene; starting at the first level.", level);
        level = 0;
    }
    if (level != 0) {
        levels->Load(AssetUtility::GetLevelSceneAsset(level), {});
    } else {
        // Row 1 of the scene table names the first level's asset. A missing table and a missing
        // row both end in a null row and the same error.
        auto* scenes = GameEntry::DataTable.Need() ? GameEntry::DataTable->Get<DRScene>("Scene") : nullptr;
        const DRScene* row = scenes ? scenes->GetDataRow(1) : nullptr;
        if (row) levels->Load(AssetUtility::GetSceneAsset(row->AssetName), {});
        else Log::Error("The scene table has no row 1: no level to load.");
    }
    // The user record is read before its first use on every start, a first
    // run included (the HUD's sound switch reads it).
    if (GameEntry::User.Need()) GameEntry::User->Init();
}

void ProcedureMain::OnUpdate(ProcedureOwner& fsm, float elapse, float real) {
    FsmState::OnUpdate(fsm, elapse, real);
    // A finished game gets no more updates but stays current, so OnLeave still shuts it down.
    if (m_CurrentGame && !m_CurrentGame->GameOver) m_CurrentGame->Update(elapse, real);
}

void ProcedureMain::OnLeave(ProcedureOwner& fsm, bool isShutdown) {
    if (m_CurrentGame) {
        m_CurrentGame->Shutdown();
        // Only the borrowed pointer is dropped; the mode object stays in m_Games and can be
        // initialized again on another entry.
        m_CurrentGame = nullptr;
    }
    FsmState::OnLeave(fsm, isShutdown);
}

void ProcedureMain::OnDestroy(ProcedureOwner& fsm) {
    FsmState::OnDestroy(fsm);
    // m_CurrentGame points into this map, so OnLeave must have cleared it before the modes are
    // destroyed.
    m_Games.clear();
}

}  // namespace sk::game
