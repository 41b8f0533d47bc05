/*
 * Resets the shared static fields; a field added to the class needs a line here too.
 */
#include "game/MainPanelBase.h"

namespace Parlor {

void MainPanelBase::ResetStatics() {
    blendCatAnim = {};
    catItem = {};
    catObj = {};
    noOperat = {};
    clockStartShop = true;
    destinationHind = "请先打卡哦";
    buriedPoint.clear();
}

} // namespace Parlor
