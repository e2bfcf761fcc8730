/*
 * Paces the arrival of customers and keeps the lists that decision rests on. Update lets an
 * attempt through by clock and frame count; RefreshCumtomer then compares the customers present
 * with the free stocked shelves, settles the VIP question and asks for the entity. The new
 * customer is listed only when its OnShow calls OnCustomerShown, and OnCustomerHidden takes it off
 * the store list again.
 */
#include "game/characters/CustomerManager.h"

#include <algorithm>
#include <memory>

#include "game/characters/Customer.h"
#include "game/store/ShelfComponent.h"
#include "game/services/GameEntry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/characters/EntityExtension.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

int64_t CustomerManager::Now() {
    Engine* engine = Engine::TryGet();
    return engine ? engine->wallClock().NowMilliseconds() : 0;
}

CustomerManager::CustomerManager() : m_LastRefreshTime(Now()) {}

void CustomerManager::Update() {
    int64_t now = Now();
    // Frames inside the wait are not counted. A failed attempt leaves m_LastRefreshTime alone, so
    // the next one follows after RefreshCustomerInterval more frames, without another second's
    // wait.
    if (m_LastRefreshTime + int64_t{m_RefreshMinSeconds} * 1000 > now) return;
    ++m_Tick;
    if (RefreshCustomerInterval <= 0 || m_Tick % RefreshCustomerInterval != 0) return;
    RefreshCumtomer();
}

void CustomerManager::RefreshCumtomer() {
    IStoreContext* world = GameEntry::Store;
    if (!world) return;
    size_t freeStocked = 0;
    for (auto& ref : world->ShelfList()) {
        ShelfComponent* shelf = ref.Get();
        if (shelf && !shelf->IsEmpty() && !shelf->CurrentCustomer) ++freeStocked;
    }
    std::erase_if(CustomerEntities, [](const Ref<Customer>& r) { return !r; });
    // With four stocked shelves and nobody inside, one customer comes in. Once it has claimed a
    // shelf, 1 against 3 admits a second, and then 2 against 2 stops the flow.
    if (CustomerEntities.size() >= freeStocked) return;

    GameObject* born = world->Others().CustomerConfig.BornPosition.Get();
    if (!born) {
        Log::Warning("缺少顾客配置");
        return;
    }
    Vector3 position = born->transform().Position();

    int64_t now = Now();
    int32_t recentVips = 0;
    for (auto& ref : VipCustomerEntities) {
        const ICustomer* c = ref.Get();
        // With 25 seconds, a VIP stamped at 100000 ms counts up to 124999 ms. The stamp is the
        // show time until hiding renews it.
        if (c && c->GetHideTime() + int64_t{VipRefreshInverval} * 1000 > now) ++recentVips;
    }
    bool vip = recentVips < VipCount;

    int32_t id = EntityExtension::GenerateSerialId(GameEntry::Entity.Need());
    auto data = vip ? std::make_shared<CustomerData>(id, Customer::VipTypeId) : std::make_shared<CustomerData>(id);
    data->SetPosition(position);
    data->BornPosition = position;
    data->MoveSpeed = world->Tuning().CustomerSpeed;
    data->IsVip = vip;
    EntityExtension::ShowCustomer(GameEntry::Entity.Need(), data);
    m_LastRefreshTime = now;
}

void CustomerManager::OnCustomerShown(Customer* customer) {
    if (!customer) return;
    // VIPs stay listed after hiding because the window needs their hide time, so a reused object
    // must not be added twice.
    if (customer->IsVip() &&
        std::find(VipCustomerEntities.begin(), VipCustomerEntities.end(), Ref<Customer>(customer)) == VipCustomerEntities.end())
        VipCustomerEntities.emplace_back(customer);
    CustomerEntities.emplace_back(customer);
}

void CustomerManager::OnCustomerHidden(Customer* customer) {
    // Objects destroyed with their scene leave the list too.
    std::erase_if(CustomerEntities, [customer](const Ref<Customer>& r) { return !r || r.Get() == customer; });
}

}  // namespace sk::game
