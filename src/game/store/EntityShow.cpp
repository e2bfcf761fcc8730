/*
 * Pairs each record type with its logic class, its logic name and the Default group, and leaves
 * the table lookup and the warnings to the Show template; hiding ignores a null manager or logic.
 */
#include "game/store/EntityShow.h"

#include "game/store/FlyingEntities.h"

namespace sk::game {

void EntityShow::ShowPackage(EntityManager* e, std::shared_ptr<PackageEntityData> d) {
    Show<PackageEntity>(e, d, "PackageEntity", "Default");
}
void EntityShow::ShowMoney(EntityManager* e, std::shared_ptr<MoneyData> d) { Show<MoneyEntity>(e, d, "MoneyEntity", "Default"); }
void EntityShow::ShowTips(EntityManager* e, std::shared_ptr<TipsData> d) { Show<Tips>(e, d, "Tips", "Default"); }
void EntityShow::ShowVipLabel(EntityManager* e, std::shared_ptr<VipLabelData> d) {
    Show<VipLabelEntity>(e, d, "VipLabelEntity", "Default");
}

void EntityShow::HideEntity(EntityManager* e, EntityLogic* logic) {
    if (e && logic) e->HideEntity(logic);
}

}  // namespace sk::game
