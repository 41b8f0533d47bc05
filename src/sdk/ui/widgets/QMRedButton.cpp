/*
 * Keeps a label in step with the coin balance. Start subscribes to the balance event and then
 * fills the label from QMGlobalData, since the event reports only later changes. Both paths end in
 * ShowBalance, which formats the coins and skips an unset label.
 */
#include "sdk/ui/widgets/QMRedButton.h"

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "framework/ui/ButtonClickHelper.h"
#include "sdk/QMWithdrawEntranceView.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"

#include <charconv>

namespace QM {

std::string QMRedButton::FormatBalance(float coins) {
    // Always "." and two decimals, whatever the process locale.
    char buf[64];
    // 45000 coins / 10000.0 is 4.5, written as "4.50". Dividing as double adds no further float
    // rounding before the two decimals are cut.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(coins) / 10000.0,
                                         std::chars_format::fixed, 2);
    return (ec == std::errc() ? std::string(buf, end) : std::string("0.00")) + "元";
}

void QMRedButton::RemapReferences(const engine::CloneMap& map) { map.Remap(balanceText); }

void QMRedButton::Start() {
    EventDispatcher::AddEventListener(QMEventConst::EVENT_BALANCE_COIN_CHANGED, this,
                                      &QMRedButton::OnBalanceChanged);
    listening_ = true;
    ShowBalance(QMGlobalData::coinAmount());
    ButtonClickHelper::AddClickEvent(&Owner(),
                                     [](engine::SceneObject*) { QMWithdrawEntranceView::Show("button"); });
}

void QMRedButton::OnDestroy() {
    // Start may not have run, so only a button that subscribed unsubscribes; clearing the flag
    // makes a second call do nothing.
    if (!listening_) return;
    listening_ = false;
    EventDispatcher::RemoveEventListener(QMEventConst::EVENT_BALANCE_COIN_CHANGED, this,
                                         &QMRedButton::OnBalanceChanged);
}

void QMRedButton::OnBalanceChanged(float coins) { ShowBalance(coins); }

void QMRedButton::ShowBalance(float coins) {
    if (engine::Text* text = balanceText.Get()) text->SetText(FormatBalance(coins));
}

} // namespace QM
