/*
 * Implements the writes to the SDK's shared state that do more than set a field. Setting coins
 * also derives the money balance and notifies the event bus, while the counter setters update
 * memory first and then pass the value to StoreCounter. A counter therefore holds its new value
 * for this run even when there is no runtime to store it.
 */
#include "sdk/core/QMGlobalData.h"

#include "engine/core/Runtime.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Log.h"
#include "framework/data/PlayerConfig.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"

namespace QM {

namespace {

void StoreCounter(std::string_view key, int value) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) {
        engine::Log::Error("QMGlobalData: no runtime to store \"" + std::string(key) + "\"");
        return;
    }
    rt->Prefs().SetInt(key, value);
}

} // namespace

void QMGlobalData::coinAmount(float value) {
    _coinAmount = value;
    moneyAmount = value / 10000.0f;
    // Both balances are set before the first raise, so a listener of either event sees a matching
    // pair: 12500 coins go with 1.25 in money.
    EventDispatcher::TriggerEvent(QMEventConst::EVENT_BALANCE_COIN_CHANGED, value);
    EventDispatcher::TriggerEvent(QMEventConst::EVENT_BALANCE_MOMEY_CHANGED, moneyAmount);
}

void QMGlobalData::CurOnlineTime(int value) {
    curOnlineTime = value;
    StoreCounter(kOnlineTimeKey, value);
}

void QMGlobalData::CurAdsNum(int value) {
    curAdsNum = value;
    StoreCounter(kAdsNumKey, value);
}

void QMGlobalData::CurCheckinTime(int value) {
    curCheckinTime = value;
    StoreCounter(PlayerConfig::ConsecutiveCheckinTime, value);
}

std::shared_ptr<GameDataDynamic> QMGlobalData::GetCdRedDataDict(std::string_view key) {
    // The map is keyed by std::string with the default ordering, so the view must be copied for
    // the lookup.
    auto it = cdRedDataDict.find(std::string(key));
    return it == cdRedDataDict.end() ? nullptr : it->second;
}

// These values repeat the initialisers in the class; a field added or a default changed there must
// be changed here too.
void QMGlobalData::Reset() {
    GameHeight = 0;
    userInfo.reset();
    moneyAmount = 0;
    _coinAmount = 0;
    curOnlineTime = 0;
    curAdsNum = 0;
    curCheckinTime = 0;
    gameRedEnvelope.reset();
    wxWithdrawDatas.reset();
    aliWithdrawDatas.reset();
    bubbleData.reset();
    passData.reset();
    canShowNormalRed = false;
    cdRedDataDict.clear();
    turntableData.reset();
    gameRegister.reset();
    isSwitch = false;
    isOpenAd = true;
    isOpenWz = true;
    isOpenRewardTip = true;
    isOpenRewardCloseBtn = false;
}

} // namespace QM
