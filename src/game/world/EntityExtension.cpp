/*
 * Turns a data record into a shown entity: each Show helper fixes the logic class, its name and
 * the group, and one shared template finds the asset through the record's type id in the entity
 * table. A failed lookup ends the call with a warning and nothing shown; on success the record
 * travels along as user data.
 */
#include "game/world/EntityExtension.h"

#include "game/characters/Assistant.h"
#include "game/characters/Customer.h"
#include "game/store/FlyingEntities.h"
#include "game/model/DataRows.h"
#include "game/services/GameEntry.h"
#include "engine/content/DataTable.h"
#include "engine/framework/EntityManager.h"
#include "engine/core/Log.h"
#include "game/model/Constant.h"

namespace sk::game {

namespace {
template <class TLogic>
void Show(EntityManager* entity, std::shared_ptr<EntityData> data, const char* logicType, const char* group) {
    if (!data) {
        Log::Warning("Data is invalid.");
        return;
    }
    // A missing table and a missing row both end as a null row, so one warning covers both.
    auto* table = GameEntry::DataTable ? GameEntry::DataTable->Get<DREntity>("Entity") : nullptr;
    const DREntity* row = table ? table->GetDataRow(data->TypeId()) : nullptr;
    if (!row) {
        Log::Warning("Can not load entity id '{}' from data table.", data->TypeId());
        return;
    }
    // Checked last, so bad data is still reported when there is no manager.
    if (!entity) return;
    entity->ShowEntity<TLogic>(data->Id(), logicType, AssetUtility::GetEntityAsset(row->AssetName), group,
                               0, UserData(data));
}
}  // namespace

void EntityExtension::ShowCustomer(EntityManager* e, std::shared_ptr<CustomerData> d) {
    Show<Customer>(e, d, "Customer", "Customer");
}

void EntityExtension::ShowAssistant(EntityManager* e, std::shared_ptr<AssistantData> d) {
    if (d) {
        // An id that is shown or still loading must not be shown twice. Returning before the id is
        // marked makes a repeated call do nothing.
        if (e && (e->HasEntity(d->Id()) || e->IsLoadingEntity(d->Id()))) return;
        Constant::GameData::MarkAssistantIdUsed(d->Id());
    }
    Show<Assistant>(e, d, "Assistant", "Assistant");
}

void EntityExtension::ShowPackage(EntityManager* e, std::shared_ptr<PackageEntityData> d) {
    Show<PackageEntity>(e, d, "PackageEntity", "Default");
}
void EntityExtension::ShowMoney(EntityManager* e, std::shared_ptr<MoneyData> d) { Show<MoneyEntity>(e, d, "MoneyEntity", "Default"); }
void EntityExtension::ShowTips(EntityManager* e, std::shared_ptr<TipsData> d) { Show<Tips>(e, d, "Tips", "Default"); }
void EntityExtension::ShowVipLabel(EntityManager* e, std::shared_ptr<VipLabelData> d) {
    Show<VipLabelEntity>(e, d, "VipLabelEntity", "Default");
}

void EntityExtension::HideEntity(EntityManager* e, EntityLogic* logic) {
    if (e && logic) e->HideEntity(logic);
}

}  // namespace sk::game
