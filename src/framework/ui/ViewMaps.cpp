/*
 * Fills the panel manager's registry from one constant table. The walk passes its rows to
 * UIManager::RegisterUI, and OpenUI later finds the template of an id there, so registration has
 * to come before the first screen is opened.
 */
#include "framework/ui/ViewMaps.h"

#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"

namespace {

// The path points at a string literal, which lives as long as the program; the registry keeps its
// own std::string.
struct Entry {
    EnumUI id;
    const char* path;
};

// An id without a registered path cannot be opened, so a new screen needs a row here. The folder
// belongs to the path, as in "Store/StorePanel", and the full path also keys the pool of parked
// screens: two ids with one path would share that pool.
constexpr Entry kScreens[] = {
    {EnumUI::test, "test"},
    {EnumUI::MainPanel, "MainPanel"},
    {EnumUI::StorePanel, "Store/StorePanel"},
    {EnumUI::GuidePanel, "Guide/GuidePanel"},
    {EnumUI::MapPanel, "Map/MapPanel"},
    {EnumUI::ShowTips, "Common/TipsPanel"},
    {EnumUI::UnlockPanel, "Common/UnlockPanel"},
    {EnumUI::StrategyPanel, "Common/StrategyPanel"},
    {EnumUI::SignInPanel, "Common/SignInPanel"},
    {EnumUI::WeChatLogInPanel, "LogIn/WeChatLogInPanel"},
    {EnumUI::CAISPanel, "LogIn/CAISPanel"},
    {EnumUI::LoadingPanel, "LogIn/LoadingPanel"},
    {EnumUI::HeadPortraitsPanel, "Common/HeadPortraitsPanel"},
    {EnumUI::PopupPanel, "Common/PopupPanel"},
    {EnumUI::GameTurnTablePanel, "GameTurnTable/GameTurnTablePanel"},
    {EnumUI::GameTurnTableCashPanel, "GameTurnTable/GameTurnTableCashPanel"},
    {EnumUI::ExplainPanel, "GameTurnTable/ExplainPanel"},
    {EnumUI::ExplainPanel1, "GameTurnTable/ExplainPanel1"},
    {EnumUI::PopupCatPanel, "Common/PopupCatPanel"},
    {EnumUI::WithdrawPanel, "Withdraw/WithdrawPanel"},
    {EnumUI::PopupCashPanel, "Common/PopupCashPanel"},
    {EnumUI::TaskPanel, "Task/TaskPanel"},
    {EnumUI::PopupRedPanel, "Common/PopupRedPanel"},
    {EnumUI::PopupSavingPanel, "Common/PopupSavingPanel"},
    {EnumUI::PopupRecyclingPanel, "Common/PopupRecyclingPanel"},
    {EnumUI::PopupFreeUPPanel, "Common/PopupFreeUPPanel"},
    {EnumUI::PopupReceivePanel, "Common/PopupReceivePanel"},
    {EnumUI::PopupAdvertisingPanel, "Common/PopupAdvertisingPanel"},
    {EnumUI::GuidancePanel, "Main/GuidancePanel"},
    {EnumUI::PopupADCommonPanel, "Common/PopupADCommonPanel"},
    {EnumUI::TaskAwardPanel, "Task/TaskAwardPanel"},
    {EnumUI::CheckTheRewardPanel, "Task/CheckTheRewardPanel"},
    {EnumUI::PopupCashShowPanel, "Common/PopupCashShowPanel"},
    {EnumUI::PopupShowPanel, "Common/PopupShowPanel"},
};

} // namespace

void ViewMaps::RegisterUI(UIManager& manager) {
    // Row order would matter only for a repeated id, where the manager keeps the first path.
    for (const Entry& e : kScreens) manager.RegisterUI(static_cast<int>(e.id), e.path);
}

void ViewMaps::RegisterUI() { RegisterUI(UIManager::Instance()); }

void ViewMaps::RegisterWidget() {}
