#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/FormManager.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIElements.h"
#include "game/characters/Customer.h"
#include "game/characters/CustomerStates.h"
#include "game/characters/Npc.h"
#include "game/services/GameEntry.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/ui/UpgradeForm.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

constexpr int64_t kNothingLeft = std::numeric_limits<int64_t>::max();
// A task that takes longer than this has gone wrong; the bot gives it up.
constexpr double kTaskTimeout = 45;
// Desk money worth a walk when there is other work.
constexpr int64_t kDeskWorthAWalk = 200;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Zone {
    UnlockFunctionComponent* Unlock;
    GameObject* Object;
};

std::vector<Zone> OpenZones(ShoppingGame& world) {
    std::vector<Zone> zones;
    for (const ActivityConfig& a : world.ActivityList) {
        if (a.ActivityType != "LockedFunction") continue;
        GameObject* go = a.TargetObject.Get();
        if (!go || !go->ActiveInHierarchy()) continue;
        if (auto* u = go->GetComponent<UnlockFunctionComponent>(); u && u->Price > 0) zones.push_back({u, go});
    }
    return zones;
}

std::vector<VendingMachineComponent*> Machines(ShoppingGame& world) {
    std::vector<VendingMachineComponent*> out;
    for (const ActivityConfig& a : world.ActivityList) {
        if (a.ActivityType != "VendingMachine") continue;
        GameObject* go = a.TargetObject.Get();
        if (!go || !go->ActiveInHierarchy()) continue;
        if (auto* vm = go->GetComponent<VendingMachineComponent>(); vm && vm->MoneyPile) out.push_back(vm);
    }
    return out;
}

// Customers waiting at the till or on their way there.
int CustomersForTheTill() {
    int n = 0;
    if (!GameEntry::Entity) return 0;
    for (EntityLogic* l : GameEntry::Entity->GetAllLoadedEntities())
        if (auto* c = dynamic_cast<Customer*>(l); c && c->Visible() && c->Fsm && !c->Fsm->IsDestroyed()) {
            auto* s = c->Fsm->CurrentState();
            n += dynamic_cast<CustomerWaitCheckoutState*>(s) || dynamic_cast<CustomerCheckoutState*>(s) ||
                 dynamic_cast<CustomerGotoCheckstandState*>(s);
        }
    return n;
}

UpgradeForm* OpenUpgradeForm() {
    if (!GameEntry::UI) return nullptr;
    for (FormLogic* f : GameEntry::UI->GetAllLoadedUIForms())
        if (auto* u = dynamic_cast<UpgradeForm*>(f)) return u;
    return nullptr;
}

// The panel's offers in the order a sensible player values them: the
// cashier serves for ever, assistants stock by themselves, then the player's
// own load and speed, then the assistants' (once one works). Only offers
// whose button the panel shows count: a person cannot tap a hidden one.
struct Offer {
    int64_t Price;
    Button* Buy;
};
bool Shown(Button* b, UpgradeForm& f) {
    if (!b || !b->Interactable) return false;
    // A button on the tab not in front is shown once that tab is chosen.
    for (const Transform* t = &b->transform(); t; t = t->Parent()) {
        const GameObject& go = t->gameObject();
        if (&go == f.Tab1.Get() || &go == f.Tab2.Get()) continue;
        if (!go.ActiveSelf()) return false;
        if (&go == &f.gameObject()) break;
    }
    return true;
}
std::vector<Offer> OffersOf(UpgradeForm& f) {
    std::vector<Offer> o;
    auto add = [&](bool has, int64_t price, Button* b) {
        if (has && Shown(b, f)) o.push_back({price, b});
    };
    add(f.CashierConfig.has_value(), f.CashierConfig ? f.CashierConfig->Price : 0, f.CashierButton.Get());
    add(f.AssistantConfig1.has_value(), f.AssistantConfig1 ? f.AssistantConfig1->Price : 0, f.Assistant1Button.Get());
    add(f.AssistantConfig2.has_value(), f.AssistantConfig2 ? f.AssistantConfig2->Price : 0, f.Assistant2Button.Get());
    add(f.AssistantConfig3.has_value(), f.AssistantConfig3 ? f.AssistantConfig3->Price : 0, f.Assistant3Button.Get());
    add(f.PlayerCapacityConfig.has_value(), f.PlayerCapacityConfig ? f.PlayerCapacityConfig->Price : 0,
        f.UpgradeCapacityButton.Get());
    add(f.ChargeSpeedConfig.has_value(), f.ChargeSpeedConfig ? f.ChargeSpeedConfig->Price : 0,
        f.UpgradeChargeSpeedButton.Get());
    bool assistantWorks = !Shown(f.Assistant1Button.Get(), f) || !f.AssistantConfig1;
    if (assistantWorks) {
        add(f.AssistantSpeedConfig.has_value(), f.AssistantSpeedConfig ? f.AssistantSpeedConfig->Price : 0,
            f.UpgradeAssistantSpeedButton.Get());
        add(f.AssistantCapacityConfig.has_value(), f.AssistantCapacityConfig ? f.AssistantCapacityConfig->Price : 0,
            f.UpgradeAssistantCapacityButton.Get());
    }
    return o;
}

// Taps the tab that holds `b` when it is not in front, as a person would.
void BringForward(Button* b, UpgradeForm& f) {
    for (const Transform* t = &b->transform(); t; t = t->Parent()) {
        const GameObject& go = t->gameObject();
        if (&go == f.Tab1.Get() && !go.ActiveSelf() && f.Tab1Button) f.Tab1Button->Click();
        if (&go == f.Tab2.Get() && !go.ActiveSelf() && f.Tab2Button) f.Tab2Button->Click();
    }
}

// Where the figures of the store stand: customers and assistants are solid,
// and waiting customers gather around the till's operating point, inside the
// very zone the player must step into to serve them.
std::vector<Vector3> FiguresStanding() {
    std::vector<Vector3> out;
    if (!GameEntry::Entity) return out;
    for (EntityLogic* l : GameEntry::Entity->GetAllLoadedEntities())
        if (auto* n = dynamic_cast<Npc*>(l); n && n->Visible()) out.push_back(n->transform().Position());
    return out;
}

// The till's serving zone: the checkstand's own trigger box.
const BoxCollider* ServingZone(const CheckstandComponent& desk) {
    for (BoxCollider* b : desk.gameObject().GetComponents<BoxCollider>())
        if (b->IsTrigger && b->Enabled()) return b;
    return nullptr;
}

bool InsideZone(const BoxCollider& zone, const Vector3& world, float margin) {
    const Transform& t = zone.transform();
    Vector3 local = t.InverseTransformPoint(world) - zone.Center;
    Vector3 scale = t.LossyScale();
    auto inside = [&](float v, float size, float s) {
        float m = std::abs(s) > 1e-4f ? margin / std::abs(s) : 0;
        return std::abs(v) <= size * 0.5f - m;
    };
    return inside(local.x, zone.Size.x, scale.x) && inside(local.z, zone.Size.z, scale.z);
}

}  // namespace

void Bot::BeforeFrame(GameApp& app) { BeforeFrame(app.engine().clock().Time()); }

void Bot::BeforeFrame(double now) {
    Joystick& stick = Joystick::Get();
    ShoppingGame* world = GameEntry::ShoppingGame;
    if (!world || !world->MainCharacter || !world->Enabled()) {
        stick.Release();
        return;
    }
    if (m_World.Get() != world) {
        // A new level: start over there.
        m_World = world;
        m_Goal = {};
        m_CheapestUpgrade.reset();
        m_NextPanelVisit = 0;
        m_TillFloor.clear();
    }
    if (m_Goal.Kind == Task::None || Done(*world, now)) {
        m_Goal = Choose(*world, now);
        if (m_Goal.What != m_What) Log::Info("bot at {:.1f} s: {}", now, m_Goal.What);
        m_What = m_Goal.What;
        m_GoalStart = now;
        m_Arrived = false;
        m_PathTime = -1;
        m_TillPlanTime = -1;
        m_TillRouted = false;
    }
    if (Steer(*world, now)) {
        stick.Release();
        if (!m_Arrived) {
            m_Arrived = true;
            m_ArrivedAt = now;
        }
        if (m_Goal.Kind == Task::Upgrade) InThePanel();
    }
}

Bot::Goal Bot::Choose(ShoppingGame& world, double now) {
    DefaultCharacter& me = *world.MainCharacter;
    const int64_t purse = me.TempMoney;
    CheckstandComponent* desk = world.Checkstand.Get();
    const int64_t deskMoney = desk ? desk->Money : 0;

    // The exit, once bought.
    if (auto* exit = world.ChangeLevelComponent.Get(); exit && exit->gameObject().ActiveInHierarchy())
        return {Task::Exit, exit->transform().Position(), 0.2f, -1, "walking into the exit"};

    // The cheapest thing the purse pays for: an unlock zone or the panel.
    std::optional<Goal> buy;
    int64_t best = kNothingLeft;
    for (const Zone& z : OpenZones(world))
        if (z.Unlock->Price <= purse && z.Unlock->Price < best) {
            best = z.Unlock->Price;
            buy = Goal{Task::Unlock, z.Object->transform().Position(), 0.3f, z.Unlock->Id,
                       "buying unlock " + std::to_string(z.Unlock->Id)};
        }
    if (const ActivityConfig* panel = world.FindActivity("Upgrade");
        panel && panel->TargetObject && panel->TargetObject->ActiveInHierarchy() && now >= m_NextPanelVisit) {
        int64_t cheapest = m_CheapestUpgrade.value_or(0);
        if (cheapest != kNothingLeft && cheapest <= purse && purse > 0 && cheapest < best)
            buy = Goal{Task::Upgrade, panel->TargetObject->transform().Position(), 0.3f, -1, "shopping in the upgrade panel"};
    }
    if (buy) return *buy;

    // Customers waiting with nobody at the till.
    if (desk && !desk->CashierTakeon && CustomersForTheTill() > 0)
        return {Task::Serve, desk->OperatePosition, 0.3f, -1, "serving at the till"};

    // Money on the desk that would buy the next thing.
    int64_t next = kNothingLeft;
    for (const Zone& z : OpenZones(world)) next = std::min(next, z.Unlock->Price);
    if (m_CheapestUpgrade) next = std::min(next, *m_CheapestUpgrade);
    if (deskMoney > 0 && (deskMoney >= kDeskWorthAWalk || deskMoney + purse >= next) && world.MoneyPileOnDesk)
        return {Task::CollectDesk, world.MoneyPileOnDesk->transform().Position(), 0.3f, -1, "collecting the desk"};

    // Stock the emptiest shelf with what is carried.
    ShelfComponent* emptiest = nullptr;
    int fewest = std::numeric_limits<int>::max();
    for (size_t i = 0; i < world.Shelfs.size(); ++i) {
        ShelfComponent* s = world.Shelfs[i].Get();
        if (!s || !s->gameObject().ActiveInHierarchy() || s->IsFull()) continue;
        if (s->GoodsCount() < fewest) {
            fewest = s->GoodsCount();
            emptiest = s;
        }
    }
    if (emptiest && me.Capacity > 0)
        for (size_t i = 0; i < world.Shelfs.size(); ++i)
            if (world.Shelfs[i].Get() == emptiest)
                return {Task::Stock, emptiest->OperatePosition, 0.3f, static_cast<int>(i), "stocking a shelf"};
    if (emptiest && me.Capacity < me.MaxCapacity && world.Storage)
        return {Task::Fill, world.Storage->OperatePosition, 0.3f, -1, "filling the stack"};

    for (VendingMachineComponent* vm : Machines(world))
        if (vm->Money > 0) return {Task::CollectVending, vm->MoneyPile->transform().Position(), 0.3f, -1, "emptying a machine"};
    if (deskMoney > 0 && world.MoneyPileOnDesk)
        return {Task::CollectDesk, world.MoneyPileOnDesk->transform().Position(), 0.3f, -1, "collecting the desk"};
    if (const ActivityConfig* panel = world.FindActivity("Upgrade");
        panel && panel->TargetObject && panel->TargetObject->ActiveInHierarchy() && !m_CheapestUpgrade &&
        now >= m_NextPanelVisit)
        return {Task::Upgrade, panel->TargetObject->transform().Position(), 0.3f, -1, "looking at the upgrade panel"};
    if (desk) return {Task::Idle, desk->OperatePosition, 0.3f, -1, "waiting at the till"};
    return {Task::Idle, me.transform().Position(), 10.0f, -1, "waiting"};
}

bool Bot::Done(ShoppingGame& world, double now) {
    if (now - m_GoalStart > kTaskTimeout) {
        ++m_FailedTasks;
        if (m_Goal.Kind == Task::Upgrade) m_NextPanelVisit = now + 30;
        return true;
    }
    DefaultCharacter& me = *world.MainCharacter;
    CheckstandComponent* desk = world.Checkstand.Get();
    double stood = m_Arrived ? now - m_ArrivedAt : 0;
    switch (m_Goal.Kind) {
        case Task::None: return true;
        case Task::Fill: return me.Capacity >= me.MaxCapacity;
        case Task::Stock: {
            ShelfComponent* s = m_Goal.Index >= 0 && m_Goal.Index < static_cast<int>(world.Shelfs.size())
                                    ? world.Shelfs[static_cast<size_t>(m_Goal.Index)].Get()
                                    : nullptr;
            return !s || s->IsFull() || me.Capacity <= 0;
        }
        case Task::Serve: return !desk || desk->CashierTakeon || (stood > 1.0 && CustomersForTheTill() == 0);
        case Task::CollectDesk: return !desk || (m_Arrived && desk->Money == 0) || stood > 3;
        case Task::CollectVending: {
            if (!m_Arrived) return false;
            for (VendingMachineComponent* vm : Machines(world))
                if (vm->MoneyPile && Flat(vm->MoneyPile->transform().Position(), m_Goal.At) < 0.01f) return vm->Money == 0 || stood > 3;
            return true;
        }
        case Task::Unlock: {
            for (const Zone& z : OpenZones(world))
                if (z.Unlock->Id == m_Goal.Index) return m_Arrived && stood > 1.5 && me.TempMoney < 1;
            return true;  // bought
        }
        case Task::Upgrade: return m_Arrived && stood > 8;  // the panel is done with (InThePanel ends it sooner)
        case Task::Exit: return false;                      // the level changes
        case Task::Idle: return stood > 1.0 || (!m_Arrived && now - m_GoalStart > 1.0);
    }
    return true;
}

bool Bot::Steer(ShoppingGame& world, double now) {
    Vector3 here = world.MainCharacter->transform().Position();
    NavWorld* nav = NavWorld::TryGet();
    bool routed = false;
    if (m_Goal.Kind == Task::Serve) {
        CheckstandComponent* desk = world.Checkstand.Get();
        // Served once the till counts the player as there, wherever in its zone.
        if (desk && desk->PlayerTakeon) return true;
        if (desk && nav && (m_TillPlanTime < 0 || now - m_TillPlanTime > 0.5)) {
            m_TillPlanTime = now;
            m_TillRouted = RouteToTill(*desk, *nav, here);
            if (m_TillRouted) m_Corner = 0;
            else m_PathTime = -1;  // the floor's own path, toward the spot chosen
        }
        routed = m_TillRouted;
    }
    float left = Flat(here, m_Goal.At);
    if (left <= m_Goal.Within) return true;
    if (nav && !routed && (m_PathTime < 0 || now - m_PathTime > 1.0)) {
        m_Path = nav->StraightPath(here, m_Goal.At);
        m_Corner = 0;
        m_PathTime = now;
    }
    while (m_Corner + 1 < m_Path.size() && Flat(here, m_Path[m_Corner]) < 0.25f) ++m_Corner;
    // The last corner is the goal's nearest point on the floor; the goal itself may lie just beyond it.
    Vector3 toward = m_Corner + 1 < m_Path.size() ? m_Path[m_Corner] : m_Goal.At;
    Vector3 d = toward - here;
    d.y = 0;
    if (d.Magnitude() < 1e-4f) return true;
    // Ease off near the goal as a person does, so the figure stops inside it.
    float deflection = std::min(1.0f, std::max(0.35f, left / 1.5f));
    Joystick::Get().Hold(Vector2{d.x, d.z}.Normalized() * deflection);
    return false;
}

// Waiting customers stand around the till's operating point, inside its
// serving zone, and the floor's paths know nothing of them: walking the
// floor's path to the operating point can end against a customer's back, at
// the end of the desk, for good. Like a person, the bot picks a free spot in
// the zone and walks round the figures to it, on a fine grid around the till.
bool Bot::RouteToTill(CheckstandComponent& desk, NavWorld& nav, const Vector3& here) {
    const BoxCollider* zone = ServingZone(desk);
    if (!zone) return false;
    constexpr int kCells = 60;       // 12 m across
    constexpr float kCell = 0.2f;
    constexpr float kPass = 0.78f;   // the player's and a customer's radii, and a little
    constexpr float kStand = 0.85f;  // room to stand beside a customer
    const Vector3 centre = zone->transform().TransformPoint(zone->Center);
    const float x0 = centre.x - kCells * kCell * 0.5f;
    const float z0 = centre.z - kCells * kCell * 0.5f;
    auto at = [&](int i, int j) { return Vector3{x0 + (i + 0.5f) * kCell, centre.y, z0 + (j + 0.5f) * kCell}; };
    if (m_TillFloor.empty() || m_TillFloorCentre.x != centre.x || m_TillFloorCentre.z != centre.z) {
        m_TillFloorCentre = centre;
        m_TillFloor.assign(kCells * kCells, 0);
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i) {
                Vector3 p = at(i, j), on;
                m_TillFloor[j * kCells + i] = nav.FindNearest(p, on, 0.5f) && Flat(p, on) < 0.05f;
            }
    }
    const std::vector<Vector3> figures = FiguresStanding();
    auto room = [&](const Vector3& p) {
        float r = std::numeric_limits<float>::max();
        for (const Vector3& f : figures) r = std::min(r, Flat(p, f));
        return r;
    };
    // The spot nearest the operating point, for a walk from afar.
    std::vector<char> goal(kCells * kCells, 0);
    float bestToDesk = std::numeric_limits<float>::max();
    bool anyGoal = false;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            Vector3 p = at(i, j);
            if (!m_TillFloor[j * kCells + i] || !InsideZone(*zone, p, 0.1f) || room(p) < kStand) continue;
            goal[j * kCells + i] = 1;
            anyGoal = true;
            if (float d = Flat(p, desk.OperatePosition); d < bestToDesk) {
                bestToDesk = d;
                m_Goal.At = p;
            }
        }
    if (!anyGoal) {
        m_Goal.At = desk.OperatePosition;
        return false;
    }
    const int si = static_cast<int>(std::floor((here.x - x0) / kCell));
    const int sj = static_cast<int>(std::floor((here.z - z0) / kCell));
    if (si < 0 || sj < 0 || si >= kCells || sj >= kCells) return false;
    auto passable = [&](int i, int j) {
        Vector3 p = at(i, j);
        // Close beside the player any floor will do: it may stand against a figure now.
        if (Flat(p, here) < 0.45f) return true;
        return m_TillFloor[j * kCells + i] && room(p) >= kPass;
    };
    // Breadth first over the free floor; the first zone spot reached is the nearest.
    std::vector<int> from(kCells * kCells, -2);
    std::deque<int> open{sj * kCells + si};
    from[open.front()] = -1;
    int found = -1;
    while (!open.empty() && found < 0) {
        int c = open.front();
        open.pop_front();
        int ci = c % kCells, cj = c / kCells;
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                int ni = ci + di, nj = cj + dj;
                if ((!di && !dj) || ni < 0 || nj < 0 || ni >= kCells || nj >= kCells) continue;
                int n = nj * kCells + ni;
                if (from[n] != -2 || !passable(ni, nj)) continue;
                // No cutting a corner between two blocked cells.
                if (di && dj && (!passable(ni, cj) || !passable(ci, nj))) continue;
                from[n] = c;
                if (goal[n]) {
                    found = n;
                    break;
                }
                open.push_back(n);
            }
        if (found >= 0) break;
    }
    if (found < 0) return false;
    std::vector<Vector3> back;
    for (int c = found; c >= 0; c = from[c]) back.push_back(at(c % kCells, c / kCells));
    m_Goal.At = back.front();
    m_Path.clear();
    // Every third cell is near enough to steer by; the spot itself ends the way.
    for (size_t k = back.size(); k-- > 1;)
        if ((back.size() - 1 - k) % 3 == 2) m_Path.push_back(back[k]);
    m_Path.push_back(back.front());
    return true;
}

void Bot::InThePanel() {
    UpgradeForm* form = OpenUpgradeForm();
    ShoppingGame* world = m_World.Get();
    if (!form || !world || !world->MainCharacter) return;
    int64_t purse = world->MainCharacter->TempMoney;
    std::vector<Offer> offers = OffersOf(*form);
    for (const Offer& o : offers)
        if (o.Price <= purse) {
            BringForward(o.Buy, *form);
            o.Buy->Click();  // one item per frame; the panel rebuilds its offers
            return;
        }
    int64_t cheapest = kNothingLeft;
    for (const Offer& o : offers) cheapest = std::min(cheapest, o.Price);
    m_CheapestUpgrade = cheapest;
    m_Goal.Kind = Task::None;  // walk on; the panel closes behind the player
}

}  // namespace sk::game
