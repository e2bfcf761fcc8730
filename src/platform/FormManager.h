/*
 * FormManager writes the private state of each FormLogic as a friend and drives it through virtual
 * hooks that do nothing by default, so a form overrides just those it needs. The order of a
 * group's list gives its forms their depth. Closed forms wait in a pool keyed by asset name, and
 * the two event types carry the result of an open to listeners.
 */
#pragma once
// Opens and closes forms (screens and panels) from form templates in groups.
// Each open gets a serial id. A form whose template is missing is logged and
// skipped, and the game goes on without it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ContentLoader.h"
#include "platform/EventBus.h"

namespace sk {

class Engine;

// On opening, OnInit comes first, for a newly built object only, then OnOpen, then the depth,
// pause and cover hooks as needed. Closing calls OnClose and then OnRecycle.
class FormLogic : public Component {
public:
    int SerialId() const { return m_SerialId; }
    const std::string& UIFormAssetName() const { return m_Asset; }
    const std::string& GroupName() const { return m_Group; }
    // Counts from 0 at the bottom of the group.
    int DepthInGroup() const { return m_Depth; }
    bool Visible() const { return m_Visible; }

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
    int m_Depth = 0;
    bool m_Visible = false;
    bool m_Paused = false;
    bool m_Covered = false;
    // Set anew at each open; it affects the forms below this one, not the form itself.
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
    // The same number that OpenUIForm returns for the failed call.
    int SerialId = 0;
    std::string UIFormAssetName, UIGroupName, ErrorMessage;
    UserData userData;
};

class FormManager {
public:
    FormManager(Engine& engine, ContentLoader& loader, EventBus& events);
    ~FormManager();

    // Returns false for a name already present and keeps the depth it had.
    bool AddUIGroup(const std::string& name, int depth);
    bool HasUIGroup(const std::string& name) const { return m_Groups.count(name) > 0; }
    // Gives 0 for an unknown group as well, so use HasUIGroup to tell that from a real depth of 0.
    int GroupDepth(const std::string& name) const;

    // Returns the serial id; the form is built at once (templates are local files).
    int OpenUIForm(const std::string& assetName, const std::string& group, int priority, bool pauseCoveredUIForm,
                   UserData userData = {});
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

private:
    void Update();
    void RefreshGroup(const std::string& group);
    struct Group {
        int depth = 0;
        std::vector<Ref<FormLogic>> forms;  // bottom to top
    };
    Engine& m_Engine;
    ContentLoader& m_Loader;
    EventBus& m_Events;
    int m_System = 0;
    // Incremented before use, so the first open gets 1 and 0 means a form that was never opened.
    int m_NextSerial = 0;
    Ref<GameObject> m_Root;
    std::map<std::string, Group> m_Groups;
    // Inactive objects of closed forms; the one closed last is reused first.
    std::map<std::string, std::vector<Ref<GameObject>>> m_Pool;
};

}  // namespace sk
