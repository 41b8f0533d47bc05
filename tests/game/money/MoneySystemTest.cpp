// The registry of reward systems: one object per registration type, and its start after login against
// the local server: which systems exist after the "GameLanternCat" state answer, and that it starts once.
#include "game/money/MoneySystem.h"
#include "MoneyServerTest.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "game/money/Composition.h"
#include "game/money/GameBubble__Timing.h"
#include "game/money/GameClient.h"
#include "game/money/GameTurnTable.h"
#include "game/money/GameTurnTable__Cash.h"
#include "game/money/StepSystem.h"
#include "game/money/TaskSystem.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

MoneySystem::MoneySystem& registry() { return MoneySystem::MoneySystem::instance(); }

// Errors logged by the money system itself (the request pipeline logs its own for refused requests).
std::size_t MoneyErrors(const testing_support::LogCapture& log) {
    // Filters by the source path in each log entry, so an error counts only when its file lies
    // under game/money/.
    std::size_t n = 0;
    for (const auto& entry : log.Entries())
        if (entry.type == engine::LogType::Error && entry.file.find("game/money/") != std::string::npos) ++n;
    return n;
}

// The registry and the start without a game client: the runtime only, no server.
class MoneySystemTest : public testing_support::RuntimeFixture {
  protected:
    // The registry is a singleton that outlives a test, so it is emptied before as well as after;
    // a system left from another test would make Register refuse here.
    void SetUp() override { registry().Clear(); }
    void TearDown() override {
        registry().Clear();
        RuntimeFixture::TearDown();
    }
};

// Registers two objects of one type. The second call must return false, log exactly one error and
// leave the first object findable.
TEST_F(MoneySystemTest, ASecondObjectOfATypeIsRefusedAndTheFirstStays) {
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
    auto first = std::make_shared<MoneySystem::GameBubble__Timing>();
    auto second = std::make_shared<MoneySystem::GameBubble__Timing>();
    EXPECT_TRUE(registry().Register(first));
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    EXPECT_FALSE(registry().Register(second));
    EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), first);
    EXPECT_EQ(&MoneySystem::MoneySystem::instance(), &registry());
}

// Register takes its key from the static type of the pointer. The object here is a
// GameBubble__Timing held as BaseSystem, so it is found under BaseSystem and not under its own
// class.
TEST_F(MoneySystemTest, TheKeyIsTheTypeOfTheRegistrationNotOfTheObject) {
    std::shared_ptr<MoneySystem::BaseSystem> timing = std::make_shared<MoneySystem::GameBubble__Timing>();
    EXPECT_TRUE(registry().Register(timing));
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
    EXPECT_EQ(registry().GetModel<MoneySystem::BaseSystem>(), timing);
}

TEST_F(MoneySystemTest, ANullObjectIsRefused) {
    EXPECT_FALSE(registry().Register(std::shared_ptr<MoneySystem::GameBubble__Timing>()));
    EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
    // The refusal did not take the type's place.
    auto timing = std::make_shared<MoneySystem::GameBubble__Timing>();
    EXPECT_TRUE(registry().Register(timing));
    EXPECT_EQ(registry().GetModel<MoneySystem::GameBubble__Timing>(), timing);
}

// The callback must run inside FetchGameAward itself: no frame is stepped between the call and the
// check that `calls` is 1.
TEST_F(MoneySystemTest, WithoutAGameClientARequestFailsAtOnceLikeAFailedReply) {
    ASSERT_EQ(QM::GameNet::Instance.Get(), nullptr);
    int calls = 0;
    // The start values are the opposite of what is expected (true, "unset", a non-null object), so
    // the checks pass only if the callback really delivered false, nullopt and null.
    bool success = true;
    std::optional<std::string> code = "unset", msg;
    std::shared_ptr<QM::GameData> data = std::make_shared<QM::GameData>();
    MoneySystem::GameClient::FetchGameAward(
        "GameLanternCat", [&](bool ok, const std::optional<std::string>& c,
                              const std::optional<std::string>& m, std::shared_ptr<QM::GameData> d) {
            ++calls;
            success = ok;
            code = c;
            msg = m;
            data = std::move(d);
        });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(code, std::nullopt);
    EXPECT_EQ(msg, "GameNet Not Instantiate");
    EXPECT_EQ(data, nullptr);
}

// Four systems are registered without waiting for an answer. StepSystem and Composition depend on
// the "GameLanternCat" state, which cannot arrive without a client, so they stay absent.
TEST_F(MoneySystemTest, InitWithoutAGameClientRegistersTheFourSystems) {
    registry().Init(true);
    EXPECT_NE(registry().GetModel<MoneySystem::GameTurnTable>(), nullptr);
    EXPECT_NE(registry().GetModel<MoneySystem::GameTurnTable__Cash>(), nullptr);
    EXPECT_NE(registry().GetModel<MoneySystem::TaskSystem>(), nullptr);
    EXPECT_NE(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
    EXPECT_EQ(registry().GetModel<MoneySystem::StepSystem>(), nullptr);
    EXPECT_EQ(registry().GetModel<MoneySystem::Composition>(), nullptr);
    EXPECT_TRUE(log().Contains("GameNet Not Instantiate"));
    // The missing client is reported, but not as an error from the money system's own files.
    EXPECT_EQ(MoneyErrors(log()), 0u);
}

// The other games Init asks for, so that their answers are ordinary ones.
nlohmann::json OtherGames() {
    return {
        {"GameTurnTable__cash",
         {{"extensionKey", "GameTurnTable__cash"}, {"state", {{"tickets", 3}, {"haveTickets", 5}}}}},
        {"GameBubble__timing", {{"extensionKey", "GameBubble__timing"}, {"state", {{"json", "{1,5}"}}}}},
    };
}

nlohmann::json LanternCat(const nlohmann::json& state) {
    return {{"extensionKey", "gameLanternCat"}, {"state", state}};
}

class MoneySystemInitTest : public money_test::MoneyServerTest {
  protected:
    void Serve(const nlohmann::json& lanternCat) {
        nlohmann::json table = OtherGames();
        // The lantern entry is added to the other games so that every case differs in this one
        // answer only.
        table["GameLanternCat"] = lanternCat;
        UseGames(table);
    }
    // Runs frames until the "GameLanternCat" state answer has been handled.
    bool WaitForLanternCat() {
        // Waits for a line the money system logs while handling the answer. The search covers the
        // whole captured log, so a test that starts the registry twice must clear the log in
        // between.
        return RunUntilReal([&] { return log().Contains("gameLanternCat.compositionAwards===="); }, 5);
    }
};

// The served state would create both optional systems, so their absence comes from the failed
// request and not from the data.
TEST_F(MoneySystemInitTest, WithoutNetworkTheFourSystemsAndNoStepOrMergeSystem) {
    Serve(LanternCat({{"stepAward", {{"rangeMin", 3}, {"rangeMax", 3}}}, {"compositionAwards", {1}}}));
    // The network goes down before Init, so the start requests fail on the client's side and the
    // server's log stays empty to the end.
    rt().GetNetwork().Set(engine::Reachability::NotReachable);
    registry().Init(true);
    EXPECT_NE(registry().GetModel<MoneySystem::GameTurnTable>(), nullptr);
    EXPECT_NE(registry().GetModel<MoneySystem::GameTurnTable__Cash>(), nullptr);
    EXPECT_NE(registry().GetModel<MoneySystem::TaskSystem>(), nullptr);
    EXPECT_NE(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);

    // The network coming back does not bring the failed answer back: no retry.
    rt().GetNetwork().Set(engine::Reachability::LocalNetwork);
    // Settling after the network is back gives a retry, if there were one, the chance to reach the
    // server before its log is checked.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(registry().GetModel<MoneySystem::StepSystem>(), nullptr);
    EXPECT_EQ(registry().GetModel<MoneySystem::Composition>(), nullptr);
    EXPECT_TRUE(server.Requests().empty());
}

// Presence decides, not content: a null or absent member creates no system, while an empty object
// for stepAward is enough to create the StepSystem. The four fixed systems must be there in every
// case.
TEST_F(MoneySystemInitTest, TheStateAnswerDecidesTheStepAndMergeSystems) {
    struct Case {
        const char* name;
        nlohmann::json lanternCat;
        bool step, composition;
    };
    const nlohmann::json stepAward = {{"id", "s1"}, {"rangeMin", 40}, {"rangeMax", 41}};
    const nlohmann::json compositionAwards = {{{"level", 3}, {"amount", 100}}};
    const Case cases[] = {
        {"both", LanternCat({{"stepAward", stepAward}, {"compositionAwards", compositionAwards}}), true,
         true},
        {"step null", LanternCat({{"stepAward", nullptr}, {"compositionAwards", compositionAwards}}), false,
         true},
        {"step {}, composition null", LanternCat({{"stepAward", nlohmann::json::object()}}), true, false},
        {"no gameLanternCat", {{"state", nlohmann::json::object()}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clear lets Init run again, since a second Init on the same registry only logs a warning.
        // Clearing the log keeps the wait below from matching the line of the previous case.
        registry().Clear();
        log().Clear();
        Serve(c.lanternCat);
        registry().Init(true);
        ASSERT_TRUE(WaitForLanternCat());
        EXPECT_EQ(registry().GetModel<MoneySystem::StepSystem>() != nullptr, c.step);
        EXPECT_EQ(registry().GetModel<MoneySystem::Composition>() != nullptr, c.composition);
        EXPECT_NE(registry().GetModel<MoneySystem::GameTurnTable>(), nullptr);
        EXPECT_NE(registry().GetModel<MoneySystem::GameTurnTable__Cash>(), nullptr);
        EXPECT_NE(registry().GetModel<MoneySystem::TaskSystem>(), nullptr);
        EXPECT_NE(registry().GetModel<MoneySystem::GameBubble__Timing>(), nullptr);
        EXPECT_EQ(MoneyErrors(log()), 0u);
    }
}

// Follows the record from the state answer into the running StepSystem.
TEST_F(MoneySystemInitTest, TheStepSystemStartsFromTheAnswersRecord) {
    Serve(LanternCat({{"stepAward", {{"id", "s1"}, {"rangeMin", 40}, {"rangeMax", 41}}}}));
    registry().Init(true);
    ASSERT_TRUE(WaitForLanternCat());
    auto steps = registry().GetModel<MoneySystem::StepSystem>();
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->step.id, "s1");
    // The upper end of the range is exclusive, so a record of 40 to 41 can give only 40 and the
    // check holds without a scripted random source.
    EXPECT_FLOAT_EQ(steps->stepNumber, 40);
    EXPECT_TRUE(log().Contains("连接服务器！！！=True  code= 0 errMsg=  success"));
    EXPECT_TRUE(log().Contains("\"rangeMin\": 40"));
}

// A repeated Init must leave both the request count and the registered objects as they were.
TEST_F(MoneySystemInitTest, ASecondInitIsLoggedAndSendsNothing) {
    Serve(LanternCat({{"stepAward", {{"rangeMin", 3}, {"rangeMax", 3}}}, {"compositionAwards", {1}}}));
    registry().Init(true);
    ASSERT_TRUE(WaitForLanternCat());
    ASSERT_TRUE(Settle()); // the other start requests of Init settle
    // The count is taken after Settle; a start request still on its way would otherwise arrive
    // later and look like one sent by the second Init.
    const std::size_t requests = server.Requests().size();
    // At least three: the lantern state and the two games of OtherGames. Without this check an
    // Init that sent nothing would pass the comparison below.
    ASSERT_GE(requests, 3u);
    auto wheel = registry().GetModel<MoneySystem::GameTurnTable>();
    auto steps = registry().GetModel<MoneySystem::StepSystem>();

    registry().Init(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Requests().size(), requests);
    EXPECT_TRUE(log().Contains("MoneySystem: Init has already run", engine::LogType::Warning));
    EXPECT_EQ(MoneyErrors(log()), 0u);
    // Comparing pointers shows that the same objects are still registered, not fresh ones of the
    // same type.
    EXPECT_EQ(registry().GetModel<MoneySystem::GameTurnTable>(), wheel);
    EXPECT_EQ(registry().GetModel<MoneySystem::StepSystem>(), steps);
}

} // namespace
