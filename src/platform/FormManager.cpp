/*
 * Opens a form by taking an idle object from a per-asset pool or building one from its template,
 * then places it on top of its group's list. Closing takes it off that list and returns its object
 * to the pool. After an open, close or refocus, RefreshGroup turns list positions into depth,
 * pause and cover callbacks. Update ticks the visible, unpaused forms, and the outcome of an open
 * is sent with FireNow before OpenUIForm returns.
 */
#include "platform/FormManager.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace sk {

// The id is drawn on the first call and then kept, so its number depends on which event type is
// asked first.
int OpenUIFormSuccessEventArgs::EventId() { static int id = EventIds::Next(); return id; }
int OpenUIFormFailureEventArgs::EventId() { static int id = EventIds::Next(); return id; }

FormManager::FormManager(Engine& engine, ContentLoader& loader, EventBus& events)
    : m_Engine(engine), m_Loader(loader), m_Events(events) {
    m_Root = engine.PersistentScene().CreateGameObject("UI Form Instances");
    m_System = engine.AddSystem(FramePhase::Update, [this] { Update(); });
}

FormManager::~FormManager() {
    // Only addresses are compared, so m_Engine is not used unless it is the engine that TryGet
    // returns.
    if (Engine::TryGet() == &m_Engine) m_Engine.RemoveSystem(m_System);
}

bool FormManager::AddUIGroup(const std::string& name, int depth) {
    if (m_Groups.count(name)) return false;
    m_Groups[name].depth = depth;
    return true;
}

int FormManager::GroupDepth(const std::string& name) const {
    auto it = m_Groups.find(name);
    return it == m_Groups.end() ? 0 : it->second.depth;
}

int FormManager::OpenUIForm(const std::string& assetName, const std::string& group, int /*priority*/,
                            bool pauseCoveredUIForm, UserData userData) {
    // The serial is taken before the checks, so a failed open uses one up and returns it too: if
    // the first open fails it returns 1, and the next open gets 2. A returned id therefore does
    // not prove that the form exists; HasUIForm does.
    int serial = ++m_NextSerial;
    auto fail = [&](const std::string& message) {
        Log::Warning("Open UI form failure, asset name '{}', error message '{}'.", assetName, message);
        auto e = std::make_shared<OpenUIFormFailureEventArgs>();
        e->SerialId = serial;
        e->UIFormAssetName = assetName;
        e->UIGroupName = group;
        e->ErrorMessage = message;
        e->userData = userData;
        m_Events.FireNow(this, e);
        return serial;
    };
    auto git = m_Groups.find(group);
    if (git == m_Groups.end()) return fail("UI group '" + group + "' is not exist.");
    GameObject* go = nullptr;
    auto& pool = m_Pool[assetName];
    // Pooled references that yield null are dropped until a live object turns up or the pool is
    // empty.
    while (!pool.empty() && !go) {
        go = pool.back().Get();
        pool.pop_back();
    }
    bool fresh = false;
    if (!go) {
        if (!m_Loader.resolver().Exists(assetName)) return fail("no form template " + m_Loader.resolver().PathOf(assetName));
        go = m_Loader.Instantiate(assetName, m_Engine.PersistentScene(), m_Root.Get());
        if (!go) return fail("the form template cannot be read");
        fresh = true;
    }
    FormLogic* form = go->GetComponent<FormLogic>();
    if (!form) {
        go->Destroy();
        return fail("the form template has no form component");
    }
    form->m_SerialId = serial;
    form->m_Asset = assetName;
    form->m_Group = group;
    form->m_PauseCovered = pauseCoveredUIForm;
    // A pooled object skips OnInit, so whatever must be set for each opening belongs in OnOpen.
    if (fresh) form->OnInit(userData);
    go->SetActive(true);
    // Listed before OnOpen runs, so the form can already be looked up by its serial from inside
    // that callback. Its depth, pause and cover callbacks follow later, from RefreshGroup.
    git->second.forms.push_back(Ref<FormLogic>(form));
    form->m_Visible = true;
    form->OnOpen(userData);
    RefreshGroup(group);
    auto e = std::make_shared<OpenUIFormSuccessEventArgs>();
    e->UIForm = form;
    e->userData = userData;
    m_Events.FireNow(this, e);
    return serial;
}

void FormManager::RefreshGroup(const std::string& group) {
    auto& g = m_Groups[group];
    g.forms.erase(std::remove_if(g.forms.begin(), g.forms.end(), [](auto& r) { return !r; }), g.forms.end());
    // Top form first: everything under a form that pauses covered forms is paused.
    bool pause = false;
    bool cover = false;
    int n = static_cast<int>(g.forms.size());
    // With A, B and C from bottom to top and B opened to pause covered forms, C is neither covered
    // nor paused, B is covered only, and A is covered and paused. Their depths are 0, 1 and 2.
    for (int i = n - 1; i >= 0; --i) {
        FormLogic* f = g.forms[static_cast<size_t>(i)].Get();
        int depth = i;
        if (f->m_Depth != depth) {
            f->m_Depth = depth;
            f->OnDepthChanged(g.depth, depth);
        }
        // The stored flags are compared first, so these callbacks fire on a change of state and a
        // repeated refresh stays silent.
        if (pause && !f->m_Paused) { f->m_Paused = true; f->OnPause(); }
        if (!pause && f->m_Paused) { f->m_Paused = false; f->OnResume(); }
        if (cover && !f->m_Covered) { f->m_Covered = true; f->OnCover(); }
        if (!cover && f->m_Covered) { f->m_Covered = false; f->OnReveal(); }
        // Set after the form's own callbacks, so both flags act only on the forms beneath it.
        cover = true;
        if (f->m_PauseCovered) pause = true;
    }
}

bool FormManager::HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
bool FormManager::HasUIForm(const std::string& assetName) const { return GetUIForm(assetName) != nullptr; }

FormLogic* FormManager::GetUIForm(int serialId) const {
    for (auto& [name, g] : m_Groups)
        for (auto& r : g.forms)
            if (r && r->m_SerialId == serialId) return r.Get();
    return nullptr;
}

// If several forms share the asset, the first group in name order wins, and within it the lowest
// form.
FormLogic* FormManager::GetUIForm(const std::string& assetName) const {
    for (auto& [name, g] : m_Groups)
        for (auto& r : g.forms)
            if (r && r->m_Asset == assetName) return r.Get();
    return nullptr;
}

std::vector<FormLogic*> FormManager::GetUIForms(const std::string& group) const {
    std::vector<FormLogic*> out;
    auto it = m_Groups.find(group);
    if (it != m_Groups.end())
        for (auto& r : it->second.forms)
            if (r) out.push_back(r.Get());
    return out;
}

std::vector<FormLogic*> FormManager::GetAllLoadedUIForms() const {
    std::vector<FormLogic*> out;
    for (auto& [name, g] : m_Groups)
        for (auto& r : g.forms)
            if (r) out.push_back(r.Get());
    return out;
}

void FormManager::CloseUIForm(int serialId, UserData userData) {
    FormLogic* f = GetUIForm(serialId);
    if (!f) {
        Log::Warning("Can not find UI form '{}'.", serialId);
        return;
    }
    CloseUIForm(f, std::move(userData));
}

void FormManager::CloseUIForm(FormLogic* form, UserData userData) {
    if (!form) return;
    auto& g = m_Groups[form->m_Group];
    auto it = std::find_if(g.forms.begin(), g.forms.end(), [&](auto& r) { return r.Get() == form; });
    // A form that is no longer listed, such as one already closed, is left alone, so it cannot
    // enter the pool twice.
    if (it == g.forms.end()) return;
    // Removed before the callbacks, so closing the same form again from OnClose ends at the search
    // above.
    g.forms.erase(it);
    form->m_Visible = false;
    form->OnClose(false, userData);
    form->OnRecycle();
    // Reset without OnResume or OnReveal, so that a reused form starts neither paused nor covered.
    form->m_Paused = form->m_Covered = false;
    form->gameObject().SetActive(false);
    m_Pool[form->m_Asset].push_back(Ref<GameObject>(&form->gameObject()));
    RefreshGroup(form->m_Group);
}

void FormManager::CloseAllLoadedUIForms() {
    // The loop walks a copied list, because each close erases from the group's own one.
    for (FormLogic* f : GetAllLoadedUIForms()) CloseUIForm(f);
}

void FormManager::RefocusUIForm(FormLogic* form, UserData userData) {
    if (!form) return;
    auto& g = m_Groups[form->m_Group];
    auto it = std::find_if(g.forms.begin(), g.forms.end(), [&](auto& r) { return r.Get() == form; });
    if (it == g.forms.end()) return;
    // Copied out first, since the erase invalidates the iterator.
    Ref<FormLogic> keep = *it;
    g.forms.erase(it);
    g.forms.push_back(keep);
    RefreshGroup(form->m_Group);
    // Called last, when the form is on top and has had its reveal and resume callbacks.
    form->OnRefocus(userData);
}

void FormManager::Update() {
    float dt = m_Engine.clock().DeltaTime(), real = m_Engine.clock().UnscaledDeltaTime();
    // The list is a copy, so a form closed by an earlier OnUpdate is still in it; m_Visible is
    // false by then and skips it.
    for (FormLogic* f : GetAllLoadedUIForms())
        if (f->m_Visible && !f->m_Paused) f->OnUpdate(dt, real);
}

}  // namespace sk
