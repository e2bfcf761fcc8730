#pragma once
// Finite state machines owned by game objects, run by one manager.
//
// A machine holds one instance of each of its state classes. Every state's
// OnInit runs when the machine is created; Start enters the first state;
// ChangeState leaves the current state (OnLeave(false)) and enters the new
// one; destroying the machine leaves the current state (OnLeave(true)) and
// then runs OnDestroy of every state.
//
// Destroying a machine is always safe, also from inside one of its own
// states: the manager never touches a destroyed machine again, and its
// memory lives on until the end of the manager's next update pass.
#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace sk {

class Engine;
class FsmManager;
template <class TOwner>
class Fsm;

// A readable class name ("sk::game::CustomerBuyState").
std::string DemangledTypeName(const std::type_info& type);

template <class TOwner>
class FsmState {
public:
    virtual ~FsmState() = default;

    virtual void OnInit(Fsm<TOwner>& /*fsm*/) {}
    virtual void OnEnter(Fsm<TOwner>& /*fsm*/) {}
    virtual void OnUpdate(Fsm<TOwner>& /*fsm*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
    virtual void OnLeave(Fsm<TOwner>& /*fsm*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(Fsm<TOwner>& /*fsm*/) {}

protected:
    template <class TState>
    void ChangeState(Fsm<TOwner>& fsm) {
        fsm.template ChangeState<TState>();
    }
};

// What the manager knows of a machine, whatever its owner type.
class FsmBase {
public:
    virtual ~FsmBase();
    FsmBase(const FsmBase&) = delete;
    FsmBase& operator=(const FsmBase&) = delete;

    const std::string& Name() const { return m_Name; }
    // Never reused while the program runs; FsmRef holds it.
    uint64_t Serial() const { return m_Serial; }
    // The machine of `serial` while it exists, else null.
    static FsmBase* Live(uint64_t serial);
    // "OwnerType.Name", for messages.
    std::string FullName() const;
    std::type_index OwnerType() const { return m_OwnerType; }
    bool IsRunning() const { return m_CurrentType != nullptr; }
    // The type of the current state (null when not running): cheap to compare
    // each frame, unlike its name.
    const std::type_info* CurrentStateType() const { return m_CurrentType; }
    bool IsDestroyed() const { return m_Destroyed; }
    size_t StateCount() const { return m_StateTypes.size(); }
    // Class name of the current state; empty while not running.
    std::string CurrentStateName() const;
    // Game seconds since the current state was entered.
    float CurrentStateTime() const { return m_CurrentStateTime; }

    // Named values shared by the states of the machine.
    void SetData(const std::string& name, std::any value) { m_Data[name] = std::move(value); }
    // The value, or an empty std::any when there is none.
    std::any GetData(const std::string& name) const {
        auto it = m_Data.find(name);
        return it == m_Data.end() ? std::any{} : it->second;
    }
    // The value as a T, or null when missing or of another type.
    template <class T>
    T* GetData(const std::string& name) {
        auto it = m_Data.find(name);
        return it == m_Data.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    template <class T>
    const T* GetData(const std::string& name) const {
        auto it = m_Data.find(name);
        return it == m_Data.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    bool HasData(const std::string& name) const { return m_Data.count(name) > 0; }
    bool RemoveData(const std::string& name) { return m_Data.erase(name) > 0; }

protected:
    FsmBase(std::string name, std::type_index ownerType);

    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Shutdown() = 0;

    std::string m_Name;
    std::type_index m_OwnerType;
    // Dynamic type of the current state; null while not running.
    const std::type_info* m_CurrentType = nullptr;
    std::vector<std::type_index> m_StateTypes;
    float m_CurrentStateTime = 0;
    bool m_Destroyed = false;
    std::unordered_map<std::string, std::any> m_Data;

private:
    friend class FsmManager;
    uint64_t m_Serial = 0;
};

template <class TOwner>
class Fsm final : public FsmBase {
public:
    using State = FsmState<TOwner>;

    TOwner* Owner() const { return m_Owner; }
    State* CurrentState() const { return m_CurrentState; }

    // Enters state S. Fails with an error while running, after destruction,
    // or when the machine has no S.
    template <class S>
    bool Start() {
        if (m_Destroyed) return Fail("can not start a destroyed FSM");
        if (m_CurrentState) return Fail("FSM is running, can not start again");
        State* next = FindState(typeid(S));
        if (!next) return Fail("FSM can not start state '" + DemangledTypeName(typeid(S)) + "' which does not exist");
        Enter(next);
        return true;
    }

    // Leaves the current state and enters S.
    template <class S>
    bool ChangeState() {
        if (m_Destroyed) return Fail("can not change the state of a destroyed FSM");
        if (!m_CurrentState) return Fail("current state is invalid, start the FSM first");
        State* next = FindState(typeid(S));
        if (!next) return Fail("FSM can not change to state '" + DemangledTypeName(typeid(S)) + "' which does not exist");
        State* old = m_CurrentState;
        old->OnLeave(*this, false);
        if (m_Destroyed) return false;  // destroyed from inside OnLeave
        Enter(next);
        return true;
    }

    template <class S>
    bool HasState() const {
        return FindState(typeid(S)) != nullptr;
    }
    template <class S>
    S* GetState() const {
        return static_cast<S*>(FindState(typeid(S)));
    }

    // Used by FsmManager::CreateFsm; checks the states and runs their OnInit.
    static std::unique_ptr<Fsm> Create(std::string name, TOwner* owner, std::vector<std::unique_ptr<State>> states) {
        std::string fullName = DemangledTypeName(typeid(TOwner)) + "." + name;
        if (!owner) {
            Log::Error("FSM '{}': owner is invalid", fullName);
            return nullptr;
        }
        if (states.empty()) {
            Log::Error("FSM '{}': states are invalid, at least one is needed", fullName);
            return nullptr;
        }
        std::unique_ptr<Fsm> fsm(new Fsm(std::move(name), owner));
        for (auto& s : states) {
            if (!s) {
                Log::Error("FSM '{}': a state is null", fullName);
                return nullptr;
            }
            std::type_index type(typeid(*s));
            if (fsm->FindState(typeid(*s))) {
                Log::Error("FSM '{}': state '{}' is already there", fullName, DemangledTypeName(typeid(*s)));
                return nullptr;
            }
            fsm->m_StateTypes.push_back(type);
            fsm->m_States.push_back(std::move(s));
        }
        for (auto& s : fsm->m_States) s->OnInit(*fsm);
        return fsm;
    }

protected:
    void Update(float elapseSeconds, float realElapseSeconds) override {
        if (m_Destroyed || !m_CurrentState) return;
        m_CurrentStateTime += elapseSeconds;
        m_CurrentState->OnUpdate(*this, elapseSeconds, realElapseSeconds);
    }

    void Shutdown() override {
        if (m_Destroyed) return;
        m_Destroyed = true;
        if (State* current = m_CurrentState) {
            current->OnLeave(*this, true);
            SetCurrent(nullptr);
        }
        m_CurrentStateTime = 0;
        for (auto& s : m_States) s->OnDestroy(*this);
        m_Data.clear();
    }

private:
    Fsm(std::string name, TOwner* owner) : FsmBase(std::move(name), std::type_index(typeid(TOwner))), m_Owner(owner) {}

    State* FindState(const std::type_info& type) const {
        for (size_t i = 0; i < m_States.size(); ++i)
            if (m_StateTypes[i] == std::type_index(type)) return m_States[i].get();
        return nullptr;
    }
    void SetCurrent(State* s) {
        m_CurrentState = s;
        m_CurrentType = s ? &typeid(*s) : nullptr;
    }
    void Enter(State* next) {
        SetCurrent(next);
        m_CurrentStateTime = 0;
        next->OnEnter(*this);
    }
    bool Fail(const std::string& what) const {
        Log::Error("FSM '{}': {}", FullName(), what);
        return false;
    }

    TOwner* m_Owner;
    State* m_CurrentState = nullptr;
    std::vector<std::unique_ptr<State>> m_States;
};

// A handle to a state machine that a component keeps: it reads as null once
// the machine is gone, instead of pointing at freed memory.
template <class TOwner>
class FsmRef {
public:
    FsmRef() = default;
    FsmRef(std::nullptr_t) {}
    FsmRef(Fsm<TOwner>* fsm) : m_Serial(fsm ? fsm->Serial() : 0) {}

    Fsm<TOwner>* Get() const { return static_cast<Fsm<TOwner>*>(FsmBase::Live(m_Serial)); }
    Fsm<TOwner>* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Fsm<TOwner>* p) const { return Get() == p; }

private:
    uint64_t m_Serial = 0;
};

class FsmManager {
public:
    FsmManager();
    // Frees every machine without calling state hooks (their owners may be
    // gone by now); call Shutdown first to run them.
    ~FsmManager();
    FsmManager(const FsmManager&) = delete;
    FsmManager& operator=(const FsmManager&) = delete;

    // A machine named `name` for `owner`. Names are per owner type: a second
    // machine of the same owner type and name is refused with an error.
    template <class T>
    Fsm<T>* CreateFsm(const std::string& name, T* owner, std::vector<std::unique_ptr<FsmState<T>>> states) {
        std::type_index type(typeid(T));
        if (Find(type, name)) {
            Log::Error("FSM '{}.{}' already exists", DemangledTypeName(typeid(T)), name);
            return nullptr;
        }
        std::unique_ptr<Fsm<T>> fsm = Fsm<T>::Create(name, owner, std::move(states));
        if (!fsm) return nullptr;
        Fsm<T>* raw = fsm.get();
        m_Fsms.push_back(std::move(fsm));
        return raw;
    }

    template <class T>
    bool HasFsm(const std::string& name) const {
        return Find(std::type_index(typeid(T)), name) != nullptr;
    }
    bool HasFsm(std::type_index ownerType, const std::string& name) const { return Find(ownerType, name) != nullptr; }

    template <class T>
    Fsm<T>* GetFsm(const std::string& name) const {
        return static_cast<Fsm<T>*>(Find(std::type_index(typeid(T)), name));
    }
    FsmBase* GetFsm(std::type_index ownerType, const std::string& name) const { return Find(ownerType, name); }
    std::vector<FsmBase*> GetAllFsms() const;

    // Leaves the current state, runs OnDestroy of every state and drops the
    // machine. False when there is no such live machine.
    template <class T>
    bool DestroyFsm(const std::string& name) {
        return DestroyFsm(Find(std::type_index(typeid(T)), name));
    }
    bool DestroyFsm(FsmBase* fsm);

    // Number of live machines.
    size_t Count() const { return m_Fsms.size(); }

    // Advances the current state of every live machine, in creation order.
    // Machines created during the pass are first advanced in the next one.
    void Update(float elapseSeconds, float realElapseSeconds);
    // Runs Update every frame in the engine's update phase with the clock's
    // scaled and unscaled frame time.
    void AttachTo(Engine& engine);
    void Detach();
    // Destroys every machine, running the state hooks.
    void Shutdown();

    // Expires when the manager is destroyed, so holders of machines can tell.
    std::weak_ptr<void> AliveToken() const { return m_Alive; }

private:
    FsmBase* Find(std::type_index ownerType, const std::string& name) const;
    void FreeDestroyed();

    std::vector<std::unique_ptr<FsmBase>> m_Fsms;
    // Destroyed machines wait here until no update pass can still be in them.
    std::vector<std::unique_ptr<FsmBase>> m_Destroyed;
    std::vector<FsmBase*> m_UpdateList;
    int m_Updating = 0;
    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;
    std::shared_ptr<char> m_Alive;
};

}  // namespace sk
