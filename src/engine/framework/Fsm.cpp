/*
 * Holds the type-independent half of the state machines: a registry that finds a machine by
 * serial, and the manager that steps, destroys and frees them. A machine is registered by its
 * constructor and unregistered by its destructor. Destroying one moves it from m_Fsms to
 * m_Destroyed and runs its hooks; its memory goes later, when no update pass is running.
 */
#include "engine/framework/Fsm.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"

namespace sk {

namespace {
std::string Demangle(const char* mangled) {
    int status = 0;
    // The buffer comes from malloc and is null on failure, which free accepts.
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : mangled;
    std::free(raw);
    return name;
}
}  // namespace

std::string DemangledTypeName(const std::type_info& type) { return Demangle(type.name()); }

namespace {
std::unordered_map<uint64_t, FsmBase*>& LiveMachines() {
    static std::unordered_map<uint64_t, FsmBase*> live;
    return live;
}
uint64_t g_LastSerial = 0;
}  // namespace

// Pre-increment makes the first serial 1, so 0 stays free to mean no machine, as Live and a
// default FsmRef take it.
FsmBase::FsmBase(std::string name, std::type_index ownerType)
    : m_Name(std::move(name)), m_OwnerType(ownerType), m_Serial(++g_LastSerial) {
    LiveMachines()[m_Serial] = this;
}

FsmBase::~FsmBase() { LiveMachines().erase(m_Serial); }

FsmBase* FsmBase::Live(uint64_t serial) {
    if (serial == 0) return nullptr;
    auto& live = LiveMachines();
    auto it = live.find(serial);
    return it == live.end() ? nullptr : it->second;
}

std::string FsmBase::FullName() const { return Demangle(m_OwnerType.name()) + "." + m_Name; }

std::string FsmBase::CurrentStateName() const { return m_CurrentType ? DemangledTypeName(*m_CurrentType) : std::string(); }

FsmManager::FsmManager() : m_Alive(std::make_shared<char>(0)) {}

FsmManager::~FsmManager() { Detach(); }

FsmBase* FsmManager::Find(std::type_index ownerType, const std::string& name) const {
    for (auto& f : m_Fsms)
        if (f->m_OwnerType == ownerType && f->m_Name == name) return f.get();
    return nullptr;
}

std::vector<FsmBase*> FsmManager::GetAllFsms() const {
    std::vector<FsmBase*> out;
    out.reserve(m_Fsms.size());
    for (auto& f : m_Fsms) out.push_back(f.get());
    return out;
}

bool FsmManager::DestroyFsm(FsmBase* fsm) {
    if (!fsm) return false;
    auto it = std::find_if(m_Fsms.begin(), m_Fsms.end(), [&](auto& f) { return f.get() == fsm; });
    if (it == m_Fsms.end()) return false;
    // Out of the live list before any hook runs, so a hook that asks for the
    // machine again (or destroys it again) finds nothing.
    std::unique_ptr<FsmBase> owned = std::move(*it);
    m_Fsms.erase(it);
    FsmBase* raw = owned.get();
    // Stored before its hooks run: the call may come from the machine's own OnUpdate, and the
    // object has to outlive that call.
    m_Destroyed.push_back(std::move(owned));
    raw->Shutdown();
    return true;
}

void FsmManager::Update(float elapseSeconds, float realElapseSeconds) {
    if (m_Updating > 0) {
        Log::Error("FsmManager::Update called from inside its own update pass; ignored");
        return;
    }
    ++m_Updating;
    m_UpdateList.clear();
    // Hooks may add to or erase from m_Fsms, so the pass walks a copy. If the first machine
    // destroys the third, the third's pointer stays valid through m_Destroyed and its flag makes
    // the loop skip it.
    for (auto& f : m_Fsms) m_UpdateList.push_back(f.get());
    for (FsmBase* f : m_UpdateList)
        if (!f->m_Destroyed) f->Update(elapseSeconds, realElapseSeconds);
    --m_Updating;
    FreeDestroyed();
}

void FsmManager::FreeDestroyed() {
    if (m_Updating > 0 || m_Destroyed.empty()) return;
    // A hook of a machine being freed may destroy another; take the list first.
    auto dead = std::move(m_Destroyed);
    m_Destroyed.clear();
    dead.clear();
}

void FsmManager::AttachTo(Engine& engine) {
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::Update, [this] {
        const Clock& c = Engine::Get().clock();
        Update(c.DeltaTime(), c.UnscaledDeltaTime());
    }, "state machines");
}

void FsmManager::Detach() {
    // m_Engine may point at an engine that is gone, so it is compared with the current one before
    // use.
    if (m_SystemToken != 0 && m_Engine != nullptr && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_SystemToken = 0;
    m_Engine = nullptr;
}

// The front is read afresh each round, because a hook may destroy or create other machines.
void FsmManager::Shutdown() {
    while (!m_Fsms.empty()) DestroyFsm(m_Fsms.front().get());
    FreeDestroyed();
}

}  // namespace sk
