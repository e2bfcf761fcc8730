/*
 * Opens, stacks and closes UI forms in named groups, where the last form in a group's list is the
 * topmost. Opening takes an object from a pool kept by asset name or instantiates its template,
 * runs the hooks and puts the form on top; closing takes it out and pools the object again.
 * RefreshGroup then walks the group from the top and tells the forms their depth and whether they
 * are covered or paused. Hooks may open, close or destroy forms in the middle of this, so
 * m_Changes lets a walk notice that it is outdated, and Ref copies show whether a form still
 * exists.
 */
#include "engine/framework/FormManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sk {

int OpenUIFormSuccessEventArgs::EventId() { static int id = EventIds::Next(); return id; }
int OpenUIFormFailureEventArgs::EventId() { static int id = EventIds::Next(); return id; }
int CloseUIFormCompleteEventArgs::EventId() { static int id = EventIds::Next(); return id; }

namespace {
// The names are the column keys in the table file. LoadFormTable skips keys not listed here, so a
// new UIFormRow field keeps its default until it is added.
void ReadRow(FieldList<UIFormRow>& f) {
    f("Id", &UIFormRow::Id)("AssetName", &UIFormRow::AssetName)("UIGroupName", &UIFormRow::UIGroupName)(
        "AllowMultiInstance", &UIFormRow::AllowMultiInstance)("PauseCoveredUIForm", &UIFormRow::PauseCoveredUIForm);
}
}  // namespace

FormManager::FormManager(Engine& engine, ContentLoader& loader, EventBus& events)
    : m_Engine(engine), m_Loader(loader), m_Events(events) {
    m_Root = engine.PersistentScene().CreateGameObject("UI Form Instances");
    m_System = engine.AddSystem(FramePhase::Update, [this] { Update(); }, "UI forms");
}

FormManager::~FormManager() {
    // The closing hooks run only while the engine given at construction is still the current one,
    // and before the system is removed.
    if (Engine::TryGet() == &m_Engine) {
        Shutdown();
        m_Engine.RemoveSystem(m_System);
    }
}

// Unlike CloseUIForm this passes true to OnClose, and it neither recycles nor pools the forms,
// fires no events and refreshes no group.
void FormManager::Shutdown() {
    if (m_ShutDown) return;
    // Set before the hooks run, so a Shutdown called from an OnClose returns at once.
    m_ShutDown = true;
    for (FormLogic* f : GetAllLoadedUIForms()) {
        if (!f->m_Visible) continue;
        f->m_Visible = false;
        f->OnClose(true, {});
    }
    for (auto& [name, g] : m_Groups) g.forms.clear();
}

bool FormManager::AddUIGroup(const std::string& name, int depth) {
    if (m_Groups.count(name)) return false;
    m_Groups[name].depth = depth;
    return true;
}

// An unknown group also answers 0, so the result does not tell whether the group exists.
int FormManager::GroupDepth(const std::string& name) const {
    auto it = m_Groups.find(name);
    return it == m_Groups.end() ? 0 : it->second.depth;
}

bool FormManager::SetGroupDepth(const std::string& name, int depth) {
    auto it = m_Groups.find(name);
    if (it == m_Groups.end()) return false;
    // An unchanged depth counts as success but runs no hooks.
    if (it->second.depth == depth) return true;
    it->second.depth = depth;
    for (auto& r : it->second.forms)
        if (r) r->m_Depth = -1;  // every form hears the new depth
    RefreshGroup(name);
    return true;
}

// The serial is returned even when opening fails. A caller learns of the failure from the event,
// or by asking HasUIForm for that serial.
int FormManager::OpenUIForm(const std::string& assetName, const std::string& group, int /*priority*/,
                            bool pauseCoveredUIForm, UserData userData) {
    // Taken before the checks so that the failure event can carry it; a failed open therefore uses
    // up a number.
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
    // Refs to objects destroyed while pooled are popped and passed over until a live one turns up
    // or the pool is empty.
    while (!pool.empty() && !go) {
        go = pool.back().Get();
        pool.pop_back();
    }
    bool fresh = false;
    if (!go) {
        // Asked first so that a missing template is reported with its path, apart from one that
        // exists but cannot be read.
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
    // Turns null when a hook destroys the form. The raw pointer may be used after a hook only once
    // this has been tested.
    Ref<FormLogic> keep(form);
    // Tells a RefreshGroup walk further up the call stack, whose hook led here, that its list is
    // out of date.
    ++m_Changes;
    form->m_SerialId = serial;
    form->m_Asset = assetName;
    form->m_Group = group;
    form->m_PauseCovered = pauseCoveredUIForm;
    // A pooled form comes back with the component it had before, so its state is set afresh for
    // this opening.
    form->m_Depth = -1;
    form->m_Paused = form->m_Covered = false;
    // A reused form gets no second OnInit; the new user data reaches it through OnOpen alone.
    if (fresh) form->OnInit(userData);
    if (!keep) return fail("the form was destroyed while it was set up");
    go->SetActive(true);
    // Listed and marked visible before OnOpen, so that the hook can find its own form and close
    // it.
    git->second.forms.push_back(keep);
    form->m_Visible = true;
    form->OnOpen(userData);
    // OnOpen may already have closed the form again.
    if (keep && form->m_Visible) RefreshGroup(group);
    auto e = std::make_shared<OpenUIFormSuccessEventArgs>();
    // Null when a hook destroyed the form. The event is fired in that case too, and also when
    // OnOpen closed the form again.
    e->UIForm = keep.Get();
    e->userData = userData;
    m_Events.FireNow(this, e);
    return serial;
}

void FormManager::LoadFormTable() {
    // Created before the file is read. After a failed read the table is empty but present, so
    // FormRow does not try the file again on each call.
    m_FormTable.emplace();
    std::string path = m_Loader.resolver().PathOf("DataTables/UIForm");
    std::string err;
    auto doc = ContentLoader::ReadJsonFile(path, &err);
    if (!doc) {
        Log::Warning("{}", err);
        return;
    }
    if (!doc->is_object() || !doc->contains("rows") || !(*doc)["rows"].is_array()) {
        Log::Warning("{}: $: expected a data table {{\"rows\": [...]}}", path);
        return;
    }
    static const FieldList<UIFormRow> fields = [] {
        FieldList<UIFormRow> f;
        ReadRow(f);
        return f;
    }();
    ReadContext ctx(path);
    ScopedPath rows(ctx, "rows");
    const auto& arr = (*doc)["rows"];
    for (size_t i = 0; i < arr.size(); ++i) {
        ScopedPath at(ctx, i);
        if (!arr[i].is_object()) {
            // A bad row is noted and the rest are still read; the collected errors are logged
            // together at the end.
            ctx.Error("expected an object (form row)");
            continue;
        }
        // A new row holds the defaults, which stand for absent columns. It is stored under its Id,
        // so a later row with the same Id replaces an earlier one.
        UIFormRow row;
        for (auto it = arr[i].begin(); it != arr[i].end(); ++it) {
            // Columns the form manager does not use (comments) are left alone.
            if (const auto* e = fields.Find(it.key())) {
                ScopedPath key(ctx, it.key());
                e->read(row, it.value(), ctx);
            }
        }
        (*m_FormTable)[row.Id] = row;
    }
    for (const auto& e : ctx.Errors()) Log::Warning("{}", e);
}

// Loads the table on first use. The pointer leads into that table and would not survive loading it
// again.
const UIFormRow* FormManager::FormRow(int uiFormId) {
    if (!m_FormTable) LoadFormTable();
    auto it = m_FormTable->find(uiFormId);
    return it == m_FormTable->end() ? nullptr : &it->second;
}

// Empty for an unknown id and for a single-instance form that is already open. Otherwise it holds
// the serial, even if the opening itself failed.
std::optional<int> FormManager::OpenUIForm(int uiFormId, UserData userData) {
    const UIFormRow* row = FormRow(uiFormId);
    if (!row) {
        Log::Warning("Can not load UI form '{}' from data table.", uiFormId);
        return std::nullopt;
    }
    std::string asset = FormAssetPrefix + row->AssetName;
    // The search covers all groups and goes by asset name, so an instance open in another group,
    // or opened through another row with the same asset, also blocks this one. Pooled instances do
    // not count.
    if (!row->AllowMultiInstance && HasUIForm(asset)) return std::nullopt;
    return OpenUIForm(asset, row->UIGroupName, FormAssetPriority, row->PauseCoveredUIForm, std::move(userData));
}

// Take A, B, C from bottom to top, where only B pauses what it covers. C gets depth 2 and is
// uncovered. B gets depth 1 and OnCover, and A gets depth 0, OnCover and OnPause. Once B is
// closed, A gets OnResume but stays covered by C; once C is closed too, A gets OnReveal.
void FormManager::RefreshGroup(const std::string& group) {
    auto git = m_Groups.find(group);
    if (git == m_Groups.end()) return;
    Group& g = git->second;
    // Destroyed forms go first, so the depths handed out below have no gaps.
    g.forms.erase(std::remove_if(g.forms.begin(), g.forms.end(), [](auto& r) { return !r; }), g.forms.end());
    // Hooks may change g.forms, so the walk uses a copy with refs of its own.
    std::vector<Ref<FormLogic>> forms = g.forms;
    const uint64_t changes = m_Changes;
    // A hook that opens or closes a form walks the group itself; this walk then stops.
    auto stale = [&] { return m_Changes != changes; };
    bool pause = false, cover = false;
    for (int i = static_cast<int>(forms.size()) - 1; i >= 0; --i) {
        FormLogic* f = forms[static_cast<size_t>(i)].Get();
        if (!f) continue;
        // The depth is the index in the list, 0 at the bottom. OnDepthChanged is called on each
        // refresh, even when the depth is the same as before.
        f->m_Depth = i;
        f->OnDepthChanged(g.depth, i);
        // A form destroyed by its own hook must not be touched again, so the walk ends here as
        // well.
        if (stale() || !forms[static_cast<size_t>(i)]) return;
        if (pause) {
            // Each flag is set before its hook. If the hook starts another refresh, that walk sees
            // the form as already told and does not call the hook twice.
            if (!f->m_Covered) { f->m_Covered = true; f->OnCover(); if (stale()) return; }
            if (!f->m_Paused) { f->m_Paused = true; f->OnPause(); if (stale()) return; }
            continue;
        }
        // Resuming comes before revealing, the reverse of the way down, where a form is covered
        // first and then paused.
        if (f->m_Paused) { f->m_Paused = false; f->OnResume(); if (stale()) return; }
        if (cover) {
            if (!f->m_Covered) { f->m_Covered = true; f->OnCover(); if (stale()) return; }
        } else if (f->m_Covered) {
            f->m_Covered = false;
            f->OnReveal();
            if (stale()) return;
        }
        cover = true;
        // Affects only the forms further down, and stays set to the bottom of the group.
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

// With several open instances this finds the lowest one in the first group that has any.
FormLogic* FormManager::GetUIForm(const std::string& assetName) const {
    for (auto& [name, g] : m_Groups)
        for (auto& r : g.forms)
            if (r && r->m_Asset == assetName) return r.Get();
    return nullptr;
}

// Ordered from the bottom form to the top one; empty for an unknown group.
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

// Objects destroyed while they were pooled are not counted.
size_t FormManager::PooledCount(const std::string& assetName) const {
    auto it = m_Pool.find(assetName);
    if (it == m_Pool.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](auto& r) { return bool(r); }));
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
    auto git = m_Groups.find(form->m_Group);
    if (git == m_Groups.end()) return;
    auto& forms = git->second.forms;
    auto it = std::find_if(forms.begin(), forms.end(), [&](auto& r) { return r.Get() == form; });
    if (it == forms.end()) {
        Log::Warning("Can not find UI form '{}'.", form->m_SerialId);
        return;
    }
    // Copied before the erase, since the list's own ref goes away with it.
    Ref<FormLogic> keep = *it;
    // Off the list before OnClose, so a hook that closes the same form again does not run the
    // hooks a second time.
    forms.erase(it);
    ++m_Changes;
    // Kept by value because the form may be destroyed before the final refresh needs the name.
    std::string group = form->m_Group;
    form->m_Visible = false;
    form->OnClose(false, userData);
    if (keep) {
        form->OnRecycle();
    }
    // Tested again because OnRecycle may destroy the form too. A destroyed form is not pooled and
    // fires no completion event.
    if (keep) {
        form->m_Paused = form->m_Covered = false;
        form->m_Depth = -1;
        form->gameObject().SetActive(false);
        // Pooled before the event is fired, so a handler that opens the same asset can get this
        // object back. Nothing below reads the form after that.
        m_Pool[form->m_Asset].push_back(Ref<GameObject>(&form->gameObject()));
        auto e = std::make_shared<CloseUIFormCompleteEventArgs>();
        e->SerialId = form->m_SerialId;
        e->UIFormAssetName = form->m_Asset;
        e->UIGroupName = group;
        e->userData = userData;
        m_Events.FireNow(this, e);
    }
    // Needed even when the form was destroyed: those beneath it may have to be resumed or
    // revealed.
    RefreshGroup(group);
}

void FormManager::CloseAllLoadedUIForms() {
    for (FormLogic* f : GetAllLoadedUIForms()) CloseUIForm(f);
}

// Moves a form to the top of its group. One that is already there still gets OnRefocus, and one
// that is not in its group is ignored.
void FormManager::RefocusUIForm(FormLogic* form, UserData userData) {
    if (!form) return;
    auto git = m_Groups.find(form->m_Group);
    if (git == m_Groups.end()) return;
    auto& forms = git->second.forms;
    auto it = std::find_if(forms.begin(), forms.end(), [&](auto& r) { return r.Get() == form; });
    if (it == forms.end()) return;
    Ref<FormLogic> keep = *it;
    forms.erase(it);
    forms.push_back(keep);
    ++m_Changes;
    RefreshGroup(form->m_Group);
    // Comes after the refresh, so the form has normally heard its new depth and been resumed or
    // revealed by now.
    if (keep) form->OnRefocus(userData);
}

void FormManager::Update() {
    float dt = m_Engine.clock().DeltaTime(), real = m_Engine.clock().UnscaledDeltaTime();
    // Forms may open and close others while they update: work from a list
    // made first, which keeps its room from frame to frame.
    std::vector<Ref<FormLogic>>& all = m_UpdateBatch;
    all.clear();
    for (auto& [name, g] : m_Groups)
        for (auto& r : g.forms)
            if (r) all.push_back(r);
    // The tests are made just before each call, because an earlier OnUpdate may have closed,
    // paused or destroyed the form. A form that is covered but not paused is still updated, and
    // one opened during this pass starts next frame.
    for (auto& r : all)
        if (r && r->m_Visible && !r->m_Paused) r->OnUpdate(dt, real);
    all.clear();
}

}  // namespace sk
