// The amount pop-up and the ticket pop-up on their real templates.
#include "screens/popup/PopupTestBase.h"

#include <gtest/gtest.h>

#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "support/PointerHelpers.h"

#include <string>
#include <vector>

namespace popup_test {
namespace {

// Opens the two pop-ups through UIManager, then checks the text that a feed leaves and what a tap
// on a button does. Open() runs one frame before any tap, and the panels are reused after closing,
// so later openings also test that the buttons stay bound.
class PopupShowPanelsTest : public PopupTestBase {
  protected:
    UIPanel* Open(EnumUI id, const ObjectArgs& args) {
        UIPanel* panel = UIManager::Instance().OpenUI(id, args);
        // Their buttons are bound when they first start.
        StepFrames(1);
        return panel;
    }
    bool IsOpen(EnumUI id) { return UIManager::Instance().dicOpenPanels.contains(static_cast<int>(id)); }
};

TEST_F(PopupShowPanelsTest, TheAmountPopUpShowsATextFeedAndEmptiesForAnyOtherType) {
    UIPanel* panel = Open(EnumUI::PopupShowPanel, ObjectArgs{std::string("0.35")});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TextOf("PopupShowPanel/drawText"), "0.35");
    // An empty list leaves the text as it was, whereas an element of another type clears it: the
    // int 35 gives an empty text, not "35".
    UIManager::Instance().OpenUI(EnumUI::PopupShowPanel, ObjectArgs{});
    EXPECT_EQ(TextOf("PopupShowPanel/drawText"), "0.35");
    UIManager::Instance().OpenUI(EnumUI::PopupShowPanel, ObjectArgs{35});
    EXPECT_EQ(TextOf("PopupShowPanel/drawText"), "");

    ASSERT_TRUE(testing_support::Tap(rt(), PopupPath("PopupShowPanel/btnClose")));
    EXPECT_FALSE(IsOpen(EnumUI::PopupShowPanel));
    // Parked and reused, its button still bound.
    EXPECT_EQ(Open(EnumUI::PopupShowPanel, ObjectArgs{std::string("12")}), panel);
    EXPECT_EQ(TextOf("PopupShowPanel/drawText"), "12");
    // This tap would do nothing if the binding had been lost when the pop-up was parked.
    ASSERT_TRUE(testing_support::Tap(rt(), PopupPath("PopupShowPanel/btnClose")));
    EXPECT_FALSE(IsOpen(EnumUI::PopupShowPanel));
}

TEST_F(PopupShowPanelsTest, BothButtonsOfTheTicketPopUpTrackAndClose) {
    const std::string key = "气泡红包_现金抽奖卷获得展示UI_关闭";
    // Both buttons send the same key, so the recorder is cleared in each round to make the count
    // of 1 belong to the button being tapped.
    for (const char* button : {"btnClose", "btnGet"}) {
        SCOPED_TRACE(button);
        java->Sim().Recorder().Clear();
        ASSERT_NE(Open(EnumUI::PopupCashShowPanel, ObjectArgs{}), nullptr);
        ASSERT_TRUE(testing_support::Tap(rt(), PopupPath(std::string("PopupCashShowPanel/") + button)));
        EXPECT_EQ(Tracks(key), 1u);
        EXPECT_FALSE(IsOpen(EnumUI::PopupCashShowPanel));
    }
}

} // namespace
} // namespace popup_test
