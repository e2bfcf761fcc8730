/*
 * Picks entity type ids for the show records, by the level of the open store where the model
 * differs per level. A record built from an entity id alone asks once, in its constructor, and
 * keeps that type id even if the level changes later.
 */
#include "game/model/EntityData.h"

#include "game/model/EntitySerial.h"
#include "game/model/StoreLevel.h"

namespace sk::game {

namespace {
int CurrentLevel() { return StoreLevel::Current(); }
}  // namespace

// Level 1 and any number outside 2 to 7 take the default, which also covers the 1 read while no
// store is open.
int32_t CustomerData::EntityTypeId() {
    switch (CurrentLevel()) {
        case 2: return 10009;
        case 3: return 10010;
        case 4: return 10015;
        case 5: return 10016;
        case 6: return 10017;
        case 7: return 10018;
        default: return 10001;
    }
}

int32_t AssistantData::EntityTypeId() {
    switch (CurrentLevel()) {
        case 2: return 10011;
        case 3: return 10012;
        case 4: return 10019;
        case 5: return 10020;
        case 6: return 10021;
        case 7: return 10012;  // level 7 shares the level 3 assistant
        default: return 10005;
    }
}

int32_t PackageEntityData::EntityTypeId() {
    switch (CurrentLevel()) {
        case 2: return 10013;
        case 3: return 10014;
        case 4: return 10023;
        case 5: return 10024;
        case 6: return 10025;
        case 7: return 10026;
        default: return 10002;
    }
}

// Each record built takes a fresh serial; the type id is the same on every level.
TipsData::TipsData() : EntityData(EntitySerial::Next(), 10006) {}
VipLabelData::VipLabelData() : EntityData(EntitySerial::Next(), 10007) {}

}  // namespace sk::game
