#pragma once
// Opens and closes forms (screens and panels) from form templates in groups.
// Each open gets a serial id. A form whose template is missing is logged and
// skipped, and the game goes on without it.
//
// Within a group the newest form is on top. After every open, close and
// refocus the group is walked from the top: each form hears its depth
// (OnDepthChanged with the group's depth and its 0-based place from the
// bottom); a form under another is covered (OnCover / OnReveal), and every
// form under one opened with "pause covered forms" is also paused
// (OnPause / OnResume; a paused form gets no OnUpdate). When a form becomes
// covered it is covered first and then paused; uncovered, resumed first and
// then revealed.
//
// Hook order: a new instance gets OnInit once, then OnOpen, then the group
// walk; a close gives OnClose, OnRecycle (the instance goes back to the
// pool of its template), then the walk of what is left; a refocus moves the
// form to the top, walks the group, then calls OnRefocus.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/framework/EventBus.h"

namespace sk {

class Engine;

class FormLogic : public Component {
public:
    int SerialId() const { return m_SerialId; }
    const std::string& UIFormAssetName() const { return m_Asset; }
    const std::string& GroupName() const { return m_Group; }
    int DepthInGroup() const { return m_Depth; }
    bool Visible() const { return m_Visible; }
    bool Paused() const { return m_Paused; }
    bool Covered() const { return m_Covered; }
    bool PauseCoveredUIForm() const { return m_PauseCovered; }

    virtual void OnInit(const UserData&) {}
    virtual void OnOpen(const UserData&) {}
    virtual void OnClose(bool /*isShutdown*/, const UserData&) {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void OnCover() {}
    virtual void OnReveal() {}
    virtual void OnRefocus(const UserData&) {}
    virtual void OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
    virtual void OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}
    virtual void OnRecycle() {}

private:
    friend class FormManager;
    int m_SerialId = 0;
    std::string m_Asset, m_Group;
    int m_Depth = -1;
    bool m_Visible = false;
    bool m_Paused = false;
    bool m_Covered = false;
    bool m_PauseCovered = false;
};

struct OpenUIFormSuccessEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    FormLogic* UIForm = nullptr;
    UserData userData;
};
struct OpenUIFormFailureEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    int SerialId = 0;
    std::string UIFormAssetName, UIGroupName, ErrorMessage;
    UserData userData;
};
struct CloseUIFormCompleteEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    int SerialId = 0;
    std::string UIFormAssetName, UIGroupName;
    UserData userData;
};

// A row of the form table, content/DataTables/UIForm.json.
struct UIFormRow {
    int Id = 0;
    std::string AssetName;  // the form's name; the asset is "Assets/GameMain/UI/UIForms/<name>"
    std::string UIGroupName = "Default";
    bool AllowMultiInstance = false;
    bool PauseCoveredUIForm = false;
};

class FormManager {
public:
    // The load priority of forms opened by form-table id.
    static constexpr int FormAssetPriority = 50;
    static constexpr const char* FormAssetPrefix = "Assets/GameMain/UI/UIForms/";

    FormManager(Engine& engine, ContentLoader& loader, EventBus& events);
    ~FormManager();

    bool AddUIGroup(const std::string& name, int depth);
    bool HasUIGroup(const std::string& name) const { return m_Groups.count(name) > 0; }
    int GroupDepth(const std::string& name) const;
    // A new depth re-walks the group so its forms hear it.
    bool SetGroupDepth(const std::string& name, int depth);

    // Returns the serial id; the form is built at once (templates are local files).
    int OpenUIForm(const std::string& assetName, const std::string& group, int priority, bool pauseCoveredUIForm,
                   UserData userData = {});
    // Opens the form of a form-table row with the row's group and pause flag.
    // None when the row is missing, or when the row allows one instance and
    // the form is already open.
    std::optional<int> OpenUIForm(int uiFormId, UserData userData = {});
    const UIFormRow* FormRow(int uiFormId);

    bool HasUIForm(int serialId) const;
    bool HasUIForm(const std::string& assetName) const;
    FormLogic* GetUIForm(int serialId) const;
    FormLogic* GetUIForm(const std::string& assetName) const;
    std::vector<FormLogic*> GetUIForms(const std::string& group) const;
    void CloseUIForm(int serialId, UserData userData = {});
    void CloseUIForm(FormLogic* form, UserData userData = {});
    void CloseAllLoadedUIForms();
    void RefocusUIForm(FormLogic* form, UserData userData = {});
    std::vector<FormLogic*> GetAllLoadedUIForms() const;
    // Instances waiting in the pool for `assetName`.
    size_t PooledCount(const std::string& assetName) const;

    // Closes every open form as the run ends (OnClose with isShutdown).
    void Shutdown();

private:
    void Update();
    void RefreshGroup(const std::string& group);
    void LoadFormTable();
    struct Group {
        int depth = 0;
        std::vector<Ref<FormLogic>> forms;  // bottom to top
    };
    Engine& m_Engine;
    ContentLoader& m_Loader;
    EventBus& m_Events;
    int m_System = 0;
    int m_NextSerial = 0;
    uint64_t m_Changes = 0;  // bumped by every open, close and refocus
    bool m_ShutDown = false;
    Ref<GameObject> m_Root;
    std::map<std::string, Group> m_Groups;
    std::vector<Ref<FormLogic>> m_UpdateBatch;  // the forms updated this frame
    std::map<std::string, std::vector<Ref<GameObject>>> m_Pool;
    std::optional<std::map<int, UIFormRow>> m_FormTable;
};

}  // namespace sk
