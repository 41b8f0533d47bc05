// The registry of reward systems: one object per registration type.
#include "game/money/MoneySystem.h"
#include "engine/platform/Log.h"
#include "game/money/GameBubble__Timing.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MoneySystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEnabled(true);
        registry().Clear();
    }
    void TearDown() override { registry().Clear(); }
    static MoneySystem::MoneySystem& registry() { return MoneySystem::MoneySystem::instance(); }
    testing_support::LogCapture log;
};

TEST_F(MoneySystemTest, ASecondObjectOfATypeIsRefusedAndTheFirstStays) {
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
    auto first = std::make_shared<MoneySystem::GameBubble__Timing>();
    auto second = std::make_shared<MoneySystem::GameBubble__Timing>();
    registry().Register(first);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
    registry().Register(second);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), first);
    EXPECT_EQ(&MoneySystem::MoneySystem::instance(), &registry());
}

TEST_F(MoneySystemTest, TheKeyIsTheTypeOfTheRegistrationNotOfTheObject) {
    std::shared_ptr<MoneySystem::BaseSystem> timing = std::make_shared<MoneySystem::GameBubble__Timing>();
    registry().Register(timing);
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
    EXPECT_EQ(registry().GetModel<MoneySystem::BaseSystem>(), timing);
}

TEST_F(MoneySystemTest, ANullObjectIsRefused) {
    registry().Register(std::shared_ptr<MoneySystem::GameBubble__Timing>());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
    // The refusal did not take the type's place.
    auto timing = std::make_shared<MoneySystem::GameBubble__Timing>();
    registry().Register(timing);
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), timing);
}

} // namespace
