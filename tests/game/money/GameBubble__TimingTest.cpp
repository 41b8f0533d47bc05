// The timed production reward: claims against the local server until it reports them used up, and the
// state's "json" entries.
#include "game/money/GameBubble__Timing.h"
#include "MoneyServerTest.h"
#include "engine/platform/Network.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using money_test::kFinished;
using money_test::kStart;

nlohmann::json Timing(int dailyLimit, const nlohmann::json& state = nlohmann::json::object()) {
    return {{"GameBubble__timing",
             {{"extensionKey", "GameBubble__timing"},
              {"state", state},
              {"awards",
               {{{"name", "timing"},
                 {"awardType", 0},
                 {"currency", "GOLD"},
                 {"amount", 80},
                 {"dailyLimit", dailyLimit}}}},
              {"limitMessage", "红包领取次数已用完"}}}};
}

class GameBubbleTimingTest : public money_test::MoneyServerTest {
  protected:
    std::size_t Claims() { return Sent(kFinished, "GameBubble__timing").size(); }
    // Runs frames until the server has logged `n` requests and a little longer, so that their answers
    // have been handled.
    bool Answered(std::size_t n) {
        return RunUntilReal([&] { return server.Requests().size() >= n; }) && Settle();
    }

    std::shared_ptr<MoneySystem::GameBubble__Timing> timing =
        std::make_shared<MoneySystem::GameBubble__Timing>();
};

TEST_F(GameBubbleTimingTest, TheUsedUpAnswerStopsTheClaimsEvenAfterAnEarlierClaimSucceeds) {
    UseGames(Timing(1));
    // Two tiles finishing in one frame: two claims; the server pays one and refuses the other.
    timing->GetGameAward();
    timing->GetGameAward();
    ASSERT_TRUE(Answered(2));
    EXPECT_EQ(Claims(), 2u);
    EXPECT_TRUE(timing->finish);

    timing->GetGameAward();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Claims(), 2u);
}

TEST_F(GameBubbleTimingTest, OtherFailuresDoNotStopTheClaims) {
    UseGames(Timing(0));
    // No network: the claim fails at once with "NotReachable".
    rt().GetNetwork().Set(engine::Reachability::NotReachable);
    timing->GetGameAward();
    EXPECT_FALSE(timing->finish);
    rt().GetNetwork().Set(engine::Reachability::LocalNetwork);

    // A server failure with another message.
    Script(kFinished, {{"code", 500}, {"msg", "服务器繁忙"}});
    timing->GetGameAward();
    ASSERT_TRUE(Answered(1));
    EXPECT_FALSE(timing->finish);

    timing->GetGameAward();
    ASSERT_TRUE(Answered(2));
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_FALSE(timing->finish);
    // Only the game code: a claim carries no extension fields.
    const auto claims = Sent(kFinished, "GameBubble__timing");
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_TRUE(claims[1]["extensions"].is_null());
}

TEST_F(GameBubbleTimingTest, InitAsksTheStateAndReadsItsEntries) {
    UseGames(Timing(0, {{"json", "{1,5},{2,5.5},{3,6}"}}));
    timing->Init(std::nullopt);
    ASSERT_TRUE(RunUntilReal([&] { return timing->Dictionary.size() == 3; }));
    EXPECT_EQ(timing->Dictionary, (std::map<int, float>{{1, 5.0f}, {2, 5.5f}, {3, 6.0f}}));
    EXPECT_EQ(Sent(kStart, "GameBubble__timing").size(), 1u);
}

TEST_F(GameBubbleTimingTest, EntriesAreReadUpToTheFirstMalformedOne) {
    struct Case {
        const char* text;
        std::map<int, float> entries;
        bool warned;
    };
    const Case cases[] = {
        {"{1,5},{2,5.5}", {{1, 5.0f}, {2, 5.5f}}, false},
        {"{1,5},", {{1, 5.0f}}, false},
        {"{-2, 0.25}", {{-2, 0.25f}}, false},
        {"", {}, false},
        {"{1,5},{x,2},{3,1}", {{1, 5.0f}}, true},
        {"{1,5},{2,1,3}", {{1, 5.0f}}, true},
        {"{1,5},{1,6}", {{1, 5.0f}}, true},
        {"{1,5", {}, true},
        {"1,5}", {}, true},
        {"{1,5};{2,6}x{3,7}", {{1, 5.0f}, {2, 6.0f}, {3, 7.0f}}, false},
        {"{1,5}{2,6}", {{1, 5.0f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log().Clear();
        MoneySystem::GameBubble__Timing t;
        t.ReadEntries(c.text);
        EXPECT_EQ(t.Dictionary, c.entries);
        EXPECT_EQ(log().Count(engine::LogType::Warning) > 0, c.warned);
    }
}

} // namespace
