#pragma once
// Show helpers of the store's flying visuals: each builds the entity's asset
// from the entity table row of its record's type id and shows it with its
// logic type and group. The figures' own helpers (customers, assistants)
// build on these in game/characters/EntityExtension.h.
#include <memory>

#include "engine/content/DataTable.h"
#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "game/model/Constant.h"
#include "game/model/DataRows.h"
#include "game/model/EntityData.h"
#include "game/model/EntitySerial.h"
#include "game/services/GameEntry.h"

namespace sk::game {

class EntityShow {
public:
    static void ShowPackage(EntityManager* entity, std::shared_ptr<PackageEntityData> data);
    static void ShowMoney(EntityManager* entity, std::shared_ptr<MoneyData> data);
    static void ShowTips(EntityManager* entity, std::shared_ptr<TipsData> data);
    static void ShowVipLabel(EntityManager* entity, std::shared_ptr<VipLabelData> data);
    static void HideEntity(EntityManager* entity, EntityLogic* logic);
    // -1, -2, -3, ... never reused while the program runs.
    static int32_t GenerateSerialId(EntityManager* /*entity*/) { return EntitySerial::Next(); }
    static void ResetSerialId() { EntitySerial::Reset(); }

protected:
    // Shows `data` as an entity of logic TLogic, from its entity table row.
    template <class TLogic>
    static void Show(EntityManager* entity, std::shared_ptr<EntityData> data, const char* logicType, const char* group) {
        if (!data) {
            Log::Warning("Data is invalid.");
            return;
        }
        auto* table = GameEntry::DataTable.Need() ? GameEntry::DataTable->Get<DREntity>("Entity") : nullptr;
        const DREntity* row = table ? table->GetDataRow(data->TypeId()) : nullptr;
        if (!row) {
            Log::Warning("Can not load entity id '{}' from data table.", data->TypeId());
            return;
        }
        if (!entity) return;
        entity->ShowEntity<TLogic>(data->Id(), logicType, AssetUtility::GetEntityAsset(row->AssetName), group, 0,
                                   UserData(data));
    }
};

}  // namespace sk::game
