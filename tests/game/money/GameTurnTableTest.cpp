// The two lucky wheels: the red-envelope wheel's prize-pool figure (seed from the local time of day, its
// once-a-second steps) and its server calls; the cash wheel's ticket counts around its answers.
#include "game/money/GameTurnTable.h"
#include "MoneyServerTest.h"
#include "engine/core/Random.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "game/money/GameTurnTable__Cash.h"
#include "sdk/net/game/GameData.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using money_test::kFinished;
using money_test::kStart;
using money_test::ScriptedRandom;

// Both wheels are tested against a scripted random source: a test queues the draws in ints and
// floats, then reads back which ranges were asked for and how many floats were drawn.
class GameTurnTableTest : public money_test::MoneyServerTest {
  protected:
    void SetUp() override {
        random = std::make_shared<ScriptedRandom>();
        engine::Random::SetSource(random);
    }
    void TearDown() override {
        // The source is set through a static call and would outlast the fixture, so it is detached
        // here before the base class tears down.
        engine::Random::SetSource(nullptr);
        MoneyServerTest::TearDown();
    }

    std::shared_ptr<ScriptedRandom> random;
};

// The expected total is the local second of the day times the draw, halved and cut to an integer.
// At noon that is 43200 * 100 / 2 = 2160000; one second before midnight 86399 * 239 / 2 =
// 10324680.5 becomes 10324680.
TEST_F(GameTurnTableTest, TheFigureIsSeededFromTheLocalTimeOfDay) {
    struct Case {
        int utcHour, utcMinute, utcSecond; // the zone is 8 hours east of UTC
        int r;
        int second, total;
    };
    const Case cases[] = {
        {16, 0, 0, 150, 0, 0},                 // local 00:00:00
        {4, 0, 0, 100, 43'200, 2'160'000},     // local 12:00:00
        {15, 59, 59, 239, 86'399, 10'324'680}, // local 23:59:59
    };
    // The offset is in minutes. With 8 hours added, 16:00 UTC wraps to local midnight, so second 0
    // also shows that the seed follows the local day and not the UTC one.
    rt().GetClock().SetUtcOffsetMinutes(8 * 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        rt().GetClock().SetManual(engine::DateTime(2024, 5, 1, c.utcHour, c.utcMinute, c.utcSecond));
        random->asked.clear();
        random->ints = {c.r};
        auto wheel = std::make_shared<MoneySystem::GameTurnTable>();
        wheel->Init(std::nullopt);
        EXPECT_EQ(wheel->Second, c.second);
        EXPECT_EQ(wheel->total, c.total);
        // Exactly one integer draw per Init, and its range does not depend on the time of day.
        ASSERT_EQ(random->asked.size(), 1u);
        EXPECT_EQ(random->asked[0], std::make_pair(100, 240));
    }
    // The red-envelope wheel works out its figure locally, so Init sends nothing, unlike the cash
    // wheel's Init, which asks the server for its state.
    EXPECT_TRUE(server.Requests().empty());
}

// A tick first draws a float: above 0.5 it adds a draw from the raise range, otherwise it
// subtracts one from the lower range. If the lowered total is negative, one raise draw is added
// and the result is not checked again: 50 - 100 = -50, then + 160 = 110, but 0 - 209 + 160 = -49.
TEST_F(GameTurnTableTest, EachTickRaisesOrLowersTheFigure) {
    struct Case {
        const char* name;
        int before;
        float v;
        std::deque<int> draws;
        int after;
        std::vector<std::pair<int, int>> asked;
    };
    const std::pair<int, int> raise{160, 450}, lower{60, 210};
    const Case cases[] = {
        {"above one half raises", 1000, 0.51f, {449}, 1449, {raise}},
        {"one half lowers", 1000, 0.5f, {60}, 940, {lower}},
        {"below 0 is raised once", 50, 0.2f, {100, 160}, 110, {lower, raise}},
        {"and may stay below 0", 0, 0.0f, {209, 160}, -49, {lower, raise}},
        {"exactly 0 is not raised", 209, 0.1f, {209}, 0, {lower}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoneySystem::GameTurnTable wheel;
        wheel.total = c.before;
        // The random source is shared by all cases, so the ranges logged by the previous case must
        // go before the exact comparison below.
        random->asked.clear();
        random->floats = {c.v};
        random->ints = c.draws;
        wheel.Tick();
        EXPECT_EQ(wheel.total, c.after);
        EXPECT_EQ(random->asked, c.asked);
    }
}

// Each tick draws one float, so floatDraws counts the ticks.
TEST_F(GameTurnTableTest, TheFigureMovesOnceASecondOfScaledTime) {
    auto wheel = std::make_shared<MoneySystem::GameTurnTable>();
    wheel->Init(std::nullopt);
    Step(0.9);
    EXPECT_EQ(random->floatDraws, 0);
    Step(0.2);
    EXPECT_EQ(random->floatDraws, 1);
    rt().SetTimeScale(0);
    Step(3);
    EXPECT_EQ(random->floatDraws, 1);
    // At double speed 1.05 s count as 2.1 s. Added to the 1.1 s already run this gives 3.2 s,
    // hence three ticks in all; the 3 s at scale 0 add nothing.
    rt().SetTimeScale(2);
    Step(1.05);
    EXPECT_EQ(random->floatDraws, 3);
    // At normal speed the 2 s below would bring two more draws if the timer outlived the wheel or
    // kept it alive.
    rt().SetTimeScale(1);
    // A wheel that is gone stops moving.
    wheel.reset();
    Step(2);
    EXPECT_EQ(random->floatDraws, 3);
}

// What a callback received. The call counter reveals a missing or repeated call, and -1 marks
// ticket counts that no callback has written.
struct Answer {
    int calls = 0;
    bool success = false;
    std::shared_ptr<QM::GameData> data;
    // The cash wheel's counts while the callback ran.
    int haveTickets = -1, tickets = -1;
};

TEST_F(GameTurnTableTest, TheRedEnvelopeWheelReportsSuccessAndFailureToItsCaller) {
    nlohmann::json cells = nlohmann::json::array();
    for (int i = 1; i <= 9; ++i)
        cells.push_back({{"id", i}, {"awardType", 0}, {"currency", "GOLD"}, {"amount", 100 * i}});
    // The daily limit of 1 lets the first claim win the 300 and makes the server refuse the
    // second.
    UseGames(
        {{"GameTurnTable__new",
          {{"extensionKey", "GameTurnTable__new"},
           {"state", {{"awards", cells}, {"remainsTimes", 1}}},
           {"awards",
            {{{"name", "spin"}, {"awardType", 0}, {"currency", "GOLD"}, {"amount", 300}, {"dailyLimit", 1}}}},
           {"limitMessage", "没有抽奖次数！"}}}});
    auto wheel = std::make_shared<MoneySystem::GameTurnTable>();
    // The callback holds a reference to its Answer, so the Answer must outlive the request; each
    // one here lives until the end of the test.
    auto into = [](Answer& a) {
        return [&a](bool success, std::shared_ptr<QM::GameData> data) {
            ++a.calls;
            a.success = success;
            a.data = std::move(data);
        };
    };

    Answer state;
    wheel->Start(into(state));
    ASSERT_TRUE(RunUntilReal([&] { return state.calls > 0; }));
    EXPECT_TRUE(state.success);
    ASSERT_TRUE(state.data && state.data->extensions && state.data->extensions->GameTurnTable__new);
    EXPECT_EQ(state.data->extensions->GameTurnTable__new->awards.size(), 9u);

    Answer won, refused;
    wheel->Finished(into(won));
    ASSERT_TRUE(RunUntilReal([&] { return won.calls > 0; }));
    // Sent only after the first claim was answered, so it is certain which of the two is refused.
    wheel->Finished(into(refused));
    ASSERT_TRUE(RunUntilReal([&] { return refused.calls > 0; }));
    EXPECT_TRUE(won.success);
    ASSERT_TRUE(won.data);
    ASSERT_EQ(won.data->awards.size(), 1u);
    EXPECT_FLOAT_EQ(won.data->awards[0].amount, 300);
    EXPECT_EQ(refused.calls, 1);
    EXPECT_FALSE(refused.success);
    // A refused claim still delivers a data object, so callers must go by the success flag and not
    // by a null check.
    EXPECT_NE(refused.data, nullptr);

    const auto claims = Sent(kFinished, "GameTurnTable__new");
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_TRUE(claims[0]["extensions"].is_null());

    // Without a callback nothing is called, and the answer is still handled.
    wheel->Finished(nullptr);
    // With no callback to wait for, the request log is the signal: the two earlier claims plus
    // this one.
    ASSERT_TRUE(RunUntilReal([&] { return Sent(kFinished, "GameTurnTable__new").size() == 3; }));
}

// Builds a server answer. Counts may accompany a failure code too, which lets a case show that
// they are ignored; without counts the extensions object stays empty.
nlohmann::json CashReply(int code, std::optional<std::pair<int, int>> counts) {
    nlohmann::json data = {{"awards", nlohmann::json::array()}, {"extensions", nlohmann::json::object()}};
    if (counts)
        data["extensions"]["GameTurnTable__cash"] = {{"haveTickets", counts->first},
                                                     {"tickets", counts->second}};
    return {{"code", code}, {"msg", code == 0 ? "success" : "failed"}, {"data", data}};
}

TEST_F(GameTurnTableTest, TheCashWheelKeepsTheCountsOfItsSuccessfulAnswers) {
    UseGames({{"GameTurnTable__cash",
               {{"extensionKey", "GameTurnTable__cash"}, {"state", {{"haveTickets", 5}, {"tickets", 3}}}}}});
    auto cash = std::make_shared<MoneySystem::GameTurnTable__Cash>();
    cash->Init(std::nullopt);
    // Init returns before its answer is handled, so the counts are still zero here and become 5
    // and 3 only once frames run.
    EXPECT_EQ(cash->haveTickets, 0);
    EXPECT_EQ(cash->Tickets, 0);
    ASSERT_TRUE(RunUntilReal([&] { return cash->haveTickets == 5; }));
    EXPECT_EQ(cash->Tickets, 3);
    ASSERT_EQ(Sent(kStart, "GameTurnTable__cash").size(), 1u);

    struct Case {
        const char* name;
        bool claim; // Finished, else Start
        nlohmann::json reply;
        bool success;
        int haveTicketsInside, ticketsInside; // what the callback sees
        int haveTicketsAfter, ticketsAfter;
    };
    // The order differs by call. A won claim runs the callback first and stores the counts
    // afterwards, so from 5/3 with an answer of 2/4 the callback still sees 5/3. A state answer
    // stores first, so its callback already sees 7/2.
    const Case cases[] = {
        {"claim won: old counts inside, new after", true, CashReply(0, std::pair{2, 4}), true, 5, 3, 2, 4},
        {"claim failed: counts stay", true, CashReply(1001, std::pair{9, 9}), false, 5, 3, 5, 3},
        {"claim without a cash record: counts stay", true, CashReply(0, std::nullopt), true, 5, 3, 5, 3},
        {"state: new counts before the callback", false, CashReply(0, std::pair{7, 2}), true, 7, 2, 7, 2},
        {"state failed: counts stay", false, CashReply(1001, std::pair{9, 9}), false, 5, 3, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from 5/3, since an earlier one may have left other counts behind.
        cash->haveTickets = 5;
        cash->Tickets = 3;
        Script(c.claim ? kFinished : kStart, c.reply);
        Answer a;
        auto callback = [&a, cash](bool success, std::shared_ptr<QM::GameData> data) {
            ++a.calls;
            a.success = success;
            a.data = std::move(data);
            a.haveTickets = cash->haveTickets;
            a.tickets = cash->Tickets;
        };
        if (c.claim)
            cash->Finished(callback);
        else
            cash->Start(callback);
        ASSERT_TRUE(RunUntilReal([&] { return a.calls > 0; }));
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.success, c.success);
        EXPECT_NE(a.data, nullptr);
        EXPECT_EQ(a.haveTickets, c.haveTicketsInside);
        EXPECT_EQ(a.tickets, c.ticketsInside);
        // Read after the callback has returned, when the counts of a won claim have replaced the
        // old ones.
        EXPECT_EQ(cash->haveTickets, c.haveTicketsAfter);
        EXPECT_EQ(cash->Tickets, c.ticketsAfter);
    }
    const auto claims = Sent(kFinished, "GameTurnTable__cash");
    // Three of the five cases are claims; the other two ask for the state.
    ASSERT_EQ(claims.size(), 3u);
    EXPECT_TRUE(claims[0]["extensions"].is_null());
}

} // namespace
