/*
 * Checks a running store against rules it should keep, each Check returning the first Breach it
 * finds or nothing. The state-time and count checks judge the present moment alone. The money
 * checks compare with figures kept from their previous call, and the floor check keeps a survey of
 * fixtures; these three remember the level they last saw and start afresh when it changes. Helpers
 * at the top collect the visible figures and decide when a long wait is excusable.
 */
#include "app/StoreInvariants.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/Fsm.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/TweenManager.h"
#include "game/characters/Assistant.h"
#include "game/characters/AssistantStates.h"
#include "game/characters/Customer.h"
#include "game/characters/CustomerManager.h"
#include "game/characters/CustomerStates.h"
#include "game/services/GameEntry.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/model/MoneyLedger.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

std::string ShortName(std::string n) {
    if (auto c = n.rfind("::"); c != std::string::npos) n = n.substr(c + 2);
    return n;
}

template <class T>
std::string StateOf(T* owner) {
    // An owner without a live machine gives an empty string, so nothing is asked of a destroyed
    // one.
    return owner->Fsm && !owner->Fsm->IsDestroyed() ? ShortName(owner->Fsm->CurrentStateName()) : std::string();
}

// Tests the current state by dynamic_cast, so a class derived from TState matches too. Without a
// live machine the answer is false.
template <class TState, class TOwner>
bool In(TOwner* owner) {
    return owner->Fsm && !owner->Fsm->IsDestroyed() && dynamic_cast<TState*>(owner->Fsm->CurrentState()) != nullptr;
}

// The customers and assistants on the floor now.
struct Figures {
    std::vector<Customer*> Customers;
    std::vector<Assistant*> Assistants;
};

// Gathers plain pointers for use within one check; callers do not keep them, as entities may be
// gone by the next. Loaded but invisible figures are left out, so an idle one is not judged by
// where or how long it rests.
Figures FiguresOf() {
    Figures f;
    if (!GameEntry::Entity.Need()) return f;
    for (EntityLogic* l : GameEntry::Entity->GetAllLoadedEntities()) {
        if (!l->Visible()) continue;
        if (auto* c = dynamic_cast<Customer*>(l)) f.Customers.push_back(c);
        else if (auto* a = dynamic_cast<Assistant*>(l)) f.Assistants.push_back(a);
    }
    return f;
}

// A shelf an assistant could fill: the same rule as its own choice, asked
// without drawing a random number (a check must not change the run).
bool SomethingToStock(ShoppingGame& world) {
    for (auto& ref : world.Shelfs)
        if (ShelfComponent* s = ref.Get())
            if (s->gameObject().ActiveInHierarchy() && !s->CurrentAssistant && !s->IsFull()) return true;
    return false;
}

// Either a cashier or the player counts as serving. A level without a desk answers false, which
// excuses waiting customers as well.
bool SomebodyAtTheTill(ShoppingGame& world) {
    CheckstandComponent* desk = world.Checkstand.Get();
    return desk && (desk->CashierTakeon || desk->PlayerTakeon);
}

// Pooled figures and flying visuals carry their own colliders; they are not fixtures.
bool UnderAnEntity(const GameObject& go) {
    // Starts at the object itself and climbs through its parents, so a collider on a figure's
    // child part is recognised too.
    for (const Transform* t = &go.transform(); t; t = t->Parent())
        if (t->gameObject().GetComponent<EntityLogic>()) return true;
    return false;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Looks for figures stuck in one state. The limit itself is still allowed; only a longer time
// counts. Two waits are excused because their end depends on something else: a customer at an
// unserved till and an assistant with no shelf to fill. Customers are examined before assistants,
// and the first offender ends the search.
std::optional<Breach> StateTimeInvariant::Check(const CheckFrame&) {
    ShoppingGame* world = GameEntry::ShoppingGame;
    if (!world) return std::nullopt;
    Figures f = FiguresOf();
    for (Customer* c : f.Customers) {
        if (!c->Fsm || c->Fsm->IsDestroyed() || c->Fsm->CurrentStateTime() <= StateLimit) continue;
        if (In<CustomerWaitCheckoutState>(c) && !SomebodyAtTheTill(*world)) continue;  // waits for a server
        return Breach{fmt::format("customer {}", c->EntityId()), StateOf(c), c->transform().Position(),
                      fmt::format("in this state for {:.0f} s", c->Fsm->CurrentStateTime())};
    }
    for (Assistant* a : f.Assistants) {
        if (!a->Fsm || a->Fsm->IsDestroyed() || a->Fsm->CurrentStateTime() <= StateLimit) continue;
        if (In<AssistantWaitState>(a) && !SomethingToStock(*world)) continue;  // every shelf is full or taken
        return Breach{fmt::format("assistant {}", a->EntityId()), StateOf(a), a->transform().Position(),
                      fmt::format("in this state for {:.0f} s", a->Fsm->CurrentStateTime())};
    }
    return std::nullopt;
}

// Watches for a store that has stopped earning. A rise of the desk or the purse counts as income
// and restarts the quiet period, while a fall, such as spending, does not. The alarm is armed by
// the first rise of the desk, so a level that has made no sale is not reported. If the desk goes
// from 0 to 20 at 100 s and nothing follows, the breach comes once the time passes 100 plus
// QuietLimit.
std::optional<Breach> MoneyFlowInvariant::Check(const CheckFrame& frame) {
    ShoppingGame* world = GameEntry::ShoppingGame;
    if (!world || !world->MainCharacter) return std::nullopt;
    int64_t desk = world->Checkstand ? world->Checkstand->Money : 0;
    int64_t purse = world->MainCharacter->TempMoney;
    if (m_World.Get() != world) {
        // A new level: its own first sale starts the count again.
        m_World = world;
        // m_LastMoney can keep its old value here: m_Paid stays false until the desk rises, and
        // that same rise sets m_LastMoney.
        m_Paid = false;
        m_Desk = desk;
        m_Purse = purse;
        return std::nullopt;
    }
    bool gained = desk > m_Desk || purse > m_Purse;
    if (desk > m_Desk) m_Paid = true;
    m_Desk = desk;
    m_Purse = purse;
    if (gained) m_LastMoney = frame.GameTime;
    if (!m_Paid || frame.GameTime - m_LastMoney <= QuietLimit) return std::nullopt;
    return Breach{"store", "", std::nullopt,
                  fmt::format("no money reached the desk or the purse for {:.0f} s (desk {}, purse {})",
                              frame.GameTime - m_LastMoney, desk, purse)};
}

// Records the world bounds of the solid boxes that figures must not enter. Check calls it once per
// level, since walking the whole scene tree on each call would be costly; the footprints are
// therefore those of the moment the level was first seen.
void FiguresOnTheFloorInvariant::Survey() {
    m_Fixtures.clear();
    for (Scene* s : Engine::Get().Scenes())
        for (auto& root : s->RootObjects())
            for (BoxCollider* box : root->GetComponentsInChildren<BoxCollider>(true)) {
                if (box->IsTrigger) continue;
                const GameObject& go = box->gameObject();
                // rfind with position 0 is a prefix test: "Floor_2" is skipped, "MainFloor" is
                // not.
                if (go.name().rfind("Floor", 0) == 0 || UnderAnEntity(go)) continue;
                if (go.name() == "Player" || go.CompareTag("Player")) continue;
                Bounds b = box->GetBounds();
                m_Fixtures.push_back({go.Path(), b.Min, b.Max});
            }
}

std::optional<Breach> FiguresOnTheFloorInvariant::Check(const CheckFrame&) {
    ShoppingGame* world = GameEntry::ShoppingGame;
    NavWorld* nav = NavWorld::TryGet();
    if (!world || !nav || !nav->HasMesh()) return std::nullopt;
    // The survey must run before the figures are examined, otherwise they would be measured
    // against the previous level's fixtures.
    if (m_World.Get() != world) {
        m_World = world;
        Survey();
    }
    Bounds level = nav->Mesh()->GetBounds();
    auto look = [&](const std::string& who, const std::string& state, const Vector3& p, bool walker) -> std::optional<Breach> {
        // This has to come first: comparisons with NaN are false, so a broken position would slip
        // through the bounds test below.
        if (!Finite(p)) return Breach{who, state, p, "its position is not a finite number"};
        // The mesh bounds are widened by 1 on each side. With a level ending at x = 10, a figure
        // at 10.8 passes and one at 11.2 is reported. Height is left to the floor test.
        if (p.x < level.Min.x - 1 || p.x > level.Max.x + 1 || p.z < level.Min.z - 1 || p.z > level.Max.z + 1)
            return Breach{who, state, p, "stands outside the level"};
        Vector3 floor;
        if (!nav->FindNearest(p, floor, 2.0f)) return Breach{who, state, p, "no floor within 2 m"};
        if (std::fabs(p.y - floor.y) > FloorTolerance)
            return Breach{who, state, p, fmt::format("stands {:.3f} m off the floor (floor at {:.3f})", p.y - floor.y, floor.y)};
        if (!walker) return std::nullopt;
        for (const Footprint& f : m_Fixtures) {
            // Gives the flat distance from the point to the box's rectangle; an axis on which the
            // point lies within the box adds 0. For a box from x = 2 to 4 and a figure at x = 1.7
            // within its z range, dx is 0.3, dz is 0 and the distance 0.3. Boxes whose top is not
            // above the figure's position are passed over.
            float dx = std::max({f.Min.x - p.x, 0.0f, p.x - f.Max.x});
            float dz = std::max({f.Min.z - p.z, 0.0f, p.z - f.Max.z});
            if (p.y < f.Max.y && std::hypot(dx, dz) < FixtureClearance)
                return Breach{who, state, p, fmt::format("walks into {}", f.Path)};
        }
        return std::nullopt;
    };
    Figures f = FiguresOf();
    for (Customer* c : f.Customers)
        if (auto b = look(fmt::format("customer {}", c->EntityId()), StateOf(c), c->transform().Position(), true)) return b;
    for (Assistant* a : f.Assistants)
        if (auto b = look(fmt::format("assistant {}", a->EntityId()), StateOf(a), a->transform().Position(), true)) return b;
    // The player is held only to a finite position inside the widened bounds, not to the floor
    // height or the fixture clearance.
    if (world->MainCharacter) {
        Vector3 p = world->MainCharacter->transform().Position();
        if (!Finite(p)) return Breach{"player", "", p, "its position is not a finite number"};
        if (p.x < level.Min.x - 1 || p.x > level.Max.x + 1 || p.z < level.Min.z - 1 || p.z > level.Max.z + 1)
            return Breach{"player", "", p, "stands outside the level"};
    }
    return std::nullopt;
}

// Guards against slow leaks by comparing live counts with fixed limits, in order, reporting the
// first one exceeded. A count equal to its limit passes. The first three work without a level, and
// a manager that does not exist is skipped.
std::optional<Breach> BoundedCountsInvariant::Check(const CheckFrame&) {
    ShoppingGame* world = GameEntry::ShoppingGame;
    size_t entities = GameEntry::Entity.Need() ? GameEntry::Entity->GetAllLoadedEntities().size() : 0;
    if (entities > MaxEntities) return Breach{"store", "", std::nullopt, fmt::format("{} entities are shown", entities)};
    if (GameEntry::Fsm.Need() && GameEntry::Fsm->Count() > MaxStateMachines)
        return Breach{"store", "", std::nullopt, fmt::format("{} state machines run", GameEntry::Fsm->Count())};
    if (TweenManager* t = TweenManager::Current(); t && t->ActiveCount() > MaxTweens)
        return Breach{"store", "", std::nullopt, fmt::format("{} tweens run", t->ActiveCount())};
    if (world && world->CustomerManager) {
        size_t customers = world->CustomerManager->CustomerEntities.size();
        // The limit follows the level: with 6 shelves, 6 customers pass and a seventh is a breach.
        if (customers > world->Shelfs.size())
            return Breach{"store", "", std::nullopt,
                          fmt::format("{} customers for {} shelves", customers, world->Shelfs.size())};
    }
    return std::nullopt;
}

// Adds up money where it rests: purse, desk, vending machines and the part payments on unlock
// plates. A new place that can hold money must be added here, or moving money into it will look
// like a loss.
MoneyLedgerInvariant::Holdings MoneyLedgerInvariant::Count(ShoppingGame& world) {
    Holdings h;
    if (world.MainCharacter) h.Purse = world.MainCharacter->TempMoney;
    if (CheckstandComponent* desk = world.Checkstand.Get()) h.Desk = desk->Money;
    for (Scene* s : Engine::Get().Scenes())
        for (auto& root : s->RootObjects()) {
            for (VendingMachineComponent* till : root->GetComponentsInChildren<VendingMachineComponent>(true))
                h.Tills += till->Money;
            for (UnlockFunctionComponent* plate : root->GetComponentsInChildren<UnlockFunctionComponent>(true))
                h.Plates += plate->PaidIn();
        }
    return h;
}

// Compares the change in money held with the change in the ledger's net since the last call. If
// 500 was held and the net has risen by 30, 530 is expected; holding 520 is reported as -10
// unexplained.
std::optional<Breach> MoneyLedgerInvariant::Check(const CheckFrame&) {
    ShoppingGame* world = GameEntry::ShoppingGame;
    if (!world || !world->MainCharacter) return std::nullopt;
    const Holdings h = Count(*world);
    const int64_t held = h.Total(), net = MoneyLedger::Net();
    if (m_World.Get() != world) {
        // A new level starts from what its save holds.
        m_World = world;
        m_Held = held;
        m_Net = net;
        return std::nullopt;
    }
    const int64_t expected = m_Held + (net - m_Net);
    // The baselines move on before the comparison, so one mismatch is reported once and not again
    // on later calls.
    m_Held = held;
    m_Net = net;
    if (held == expected) return std::nullopt;
    return Breach{"store", "", std::nullopt,
                  fmt::format("the store holds {} but its sales, rewards and purchases account for {} ({:+} unexplained; "
                              "purse {}, desk {}, tills {}, plates {})",
                              held, expected, held - expected, h.Purse, h.Desk, h.Tills, h.Plates)};
}

}  // namespace sk::game
