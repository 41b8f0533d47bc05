/*
 * Writes both balances before raising either event, so a listener of one can read the other up to
 * date: 25000 coins give 2.5 yuan.
 */
#include "sdk/QMGlobalData.h"

#include "sdk/EventDispatcher.h"
#include "sdk/QMEventConst.h"

namespace QM {

void QMGlobalData::coinAmount(float value) {
    _coinAmount = value;
    moneyAmount = value / 10000.0f;
    EventDispatcher::TriggerEvent(QMEventConst::EVENT_BALANCE_COIN_CHANGED, value);
    EventDispatcher::TriggerEvent(QMEventConst::EVENT_BALANCE_MOMEY_CHANGED, moneyAmount);
}

} // namespace QM
