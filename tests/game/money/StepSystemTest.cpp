// The walking-step and merge-level rewards against the local server: thresholds, the distance sent with a
// claim, what a claim's answer announces on the bus and sets up next.
#include "game/money/StepSystem.h"
#include "MoneyServerTest.h"
#include "engine/core/Random.h"
#include "framework/messages/LanternEvent.h"
#include "game/data/Entity.h"
#include "game/money/Composition.h"
#include "sdk/net/game/GameAward.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using money_test::kFinished;
using money_test::ScriptedRandom;

// The id "walk" marks the record a system was started with, so a test can tell it from one taken
// over from an answer.
std::string Record(int rangeMin, int rangeMax) {
    return nlohmann::json{{"id", "walk"}, {"awardType", 0}, {"rangeMin", rangeMin}, {"rangeMax", rangeMax}}
        .dump();
}

// "GameLanternCat" paying a walking-step award for any `step` and a merge award for any `level`; its
// state offers the step record (3, 4).
nlohmann::json LanternCat() {
    // Both awards match by the presence of their extension, whatever its value. A claim carrying
    // neither `step` nor `level` finds no award and fails, which the merge test relies on.
    return {{"GameLanternCat",
             {{"extensionKey", "gameLanternCat"},
              {"state", {{"stepAward", {{"rangeMin", 3}, {"rangeMax", 4}}}}},
              {"awards",
               {{{"name", "step"},
                 {"match", {{"step", "*"}}},
                 {"awardType", 0},
                 {"currency", "GOLD"},
                 {"amount", 120}},
                {{"name", "merge"},
                 {"match", {{"level", "*"}}},
                 {"awardType", 3},
                 {"currency", "YUANBAO"},
                 {"amount", 2}}}}}}};
}

// Sends the distance message that StepSystem adds up. A claim it causes is sent from within this
// call; the answer needs frames to run.
void Walk(float metres) {
    Notification n(LanternEvent::AlreadyJourney);
    n.SetFloat("Step", metres);
    n.Send();
}

class StepSystemTest : public money_test::MoneyServerTest {
  protected:
    StepSystemTest() {
        random = std::make_shared<ScriptedRandom>();
        // The random source is process-wide, so TearDown has to take it out again or later tests
        // would draw from this script.
        engine::Random::SetSource(random);
        UseGames(LanternCat());
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        MoneyServerTest::TearDown();
    }

    // The caller must keep the returned pointer for as long as the system should react to
    // messages.
    std::shared_ptr<MoneySystem::StepSystem> Started(int rangeMin, int rangeMax) {
        auto steps = std::make_shared<MoneySystem::StepSystem>();
        steps->Init(Record(rangeMin, rangeMax));
        return steps;
    }
    std::vector<nlohmann::json> Claims() { return Sent(kFinished, "GameLanternCat"); }
    // Runs frames until `n` claims have reached the server and a little longer, so that their answers
    // have been handled.
    bool Answered(std::size_t n) {
        // Claims() counts everything logged since the start or the last ClearRequests, so `n` is a
        // running total and not the number of new claims.
        return RunUntilReal([&] { return Claims().size() >= n; }) && Settle();
    }

    std::shared_ptr<ScriptedRandom> random;
};

// The threshold is drawn only when the range is not empty: 100 to 200 asks for [100, 200) and
// takes the draw, 199 or 100. With equal or reversed ends there is no draw and rangeMin is used,
// so 200 to 100 gives 200.
TEST_F(StepSystemTest, TheThresholdIsAWholeNumberFromTheRecordsRange) {
    struct Case {
        int rangeMin, rangeMax;
        std::vector<std::pair<int, int>> asked;
        int draw;
        float threshold;
    };
    const Case cases[] = {
        {100, 200, {{100, 200}}, 199, 199},
        {100, 200, {{100, 200}}, 100, 100},
        {50, 50, {}, 0, 50},
        {200, 100, {}, 0, 200},
        {0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rangeMin) + " to " + std::to_string(c.rangeMax));
        random->asked.clear();
        // Assignment replaces the whole script, so a draw the previous case did not use cannot
        // leak into this one.
        random->ints = {c.draw};
        auto steps = Started(c.rangeMin, c.rangeMax);
        EXPECT_EQ(random->asked, c.asked);
        EXPECT_FLOAT_EQ(steps->stepNumber, c.threshold);
        EXPECT_EQ(steps->step.rangeMin, c.rangeMin);
        EXPECT_FLOAT_EQ(steps->stepIndex, 0);
    }
}

// A zero or negative range, an empty record and unreadable text all end the same way: claiming is
// off and stays off.
TEST_F(StepSystemTest, NoThresholdAboveZeroClaimsNothingForTheRunAndIsLoggedOnce) {
    for (const std::string& record :
         {Record(0, 0), Record(-5, 0), std::string("{}"), std::string("not json")}) {
        SCOPED_TRACE(record);
        log().Clear();
        auto steps = std::make_shared<MoneySystem::StepSystem>();
        steps->Init(record);
        // Twenty messages of 5 would pass any small threshold many times over; they also show that
        // the notice is written once and not per message.
        for (int i = 0; i < 20; ++i) Walk(5);
        std::size_t off = 0;
        for (const auto& entry : log().Entries())
            if (entry.message.find("no walking-step claims in this run") != std::string::npos) ++off;
        EXPECT_EQ(off, 1u);
    }
    // Claims are checked only after settling, so that one sent by mistake would already be in the
    // server's log.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Claims().empty());
}

// The claim carries the distance of the last message, not the sum: with a threshold of 3, five
// messages of 0.7 reach 3.5 and the claim says "0.7". The sum then starts again from 0.
TEST_F(StepSystemTest, TheMessageThatCrossesTheThresholdClaimsWithItsOwnDistance) {
    auto steps = Started(3, 3);
    for (int i = 0; i < 4; ++i) Walk(0.7f);
    EXPECT_FLOAT_EQ(steps->stepIndex, 2.8f);
    Walk(0.7f); // 3.5: claims
    EXPECT_FLOAT_EQ(steps->stepIndex, 0);
    ASSERT_TRUE(Answered(1));
    // Another 2.8 stays below 3. The threshold is 3 whether it was kept or drawn anew from the
    // served record (3, 4), because an empty script yields the lower end.
    for (int i = 0; i < 4; ++i) Walk(0.7f);
    ASSERT_TRUE(Settle());

    const auto claims = Claims();
    ASSERT_EQ(claims.size(), 1u);
    const nlohmann::json& ext = claims[0]["extensions"];
    EXPECT_EQ(ext["step"], "0.7");
    // Only `step` is set.
    for (const auto& [name, value] : ext.items())
        if (name != "step" && name != "scenic") {
            EXPECT_TRUE(value.is_null()) << name;
        }
    // `scenic` is a plain number that goes out as 0 with every claim, so it is left out of the
    // null check above.
    EXPECT_EQ(ext["scenic"], 0);
}

// A decimal point that the process locale would write as ",".
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// A locale with a decimal comma would turn 0.7 into "0,7". Both the C++ and the C locale are
// switched, because number formatting may follow either one.
TEST_F(StepSystemTest, TheDistanceIsWrittenWithAPointWhateverTheLocale) {
    // The locale takes ownership of the facet, so the `new` here needs no delete.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // A C locale with a decimal comma as well, where the machine has one.
    const std::string cBefore = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) break;

    struct Case {
        float distance;
        const char* text;
    };
    // The expected texts have at most seven significant digits and no trailing zeros: 1.2345678
    // becomes "1.234568" and 101 has no point at all.
    const Case cases[] = {
        {0.7f, "0.7"}, {101, "101"}, {2.5f, "2.5"}, {1.2345678f, "1.234568"}, {0.05f, "0.05"}};
    std::vector<std::string> written;
    for (const Case& c : cases) written.push_back(MoneySystem::StepSystem::StepText(c.distance));
    auto steps = Started(3, 3);
    for (int i = 0; i < 5; ++i) Walk(0.7f);
    ASSERT_TRUE(Answered(1));

    std::setlocale(LC_NUMERIC, cBefore.c_str());
    std::locale::global(before);
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], cases[i].text);
    EXPECT_EQ(Claims()[0]["extensions"]["step"], "0.7");
}

nlohmann::json StepReply(int code, bool awards, const nlohmann::json& stepAward) {
    nlohmann::json data = {{"awards", nlohmann::json::array()}, {"extensions", nlohmann::json::object()}};
    if (awards)
        data["awards"].push_back({{"awardType", 0}, {"currency", "GOLD"}, {"amount", 150}, {"id", "a"}});
    // A null stepAward leaves the whole "gameLanternCat" extension out, rather than sending it
    // with a null inside.
    if (!stepAward.is_null()) data["extensions"]["gameLanternCat"] = {{"stepAward", stepAward}};
    return {{"code", code}, {"msg", code == 0 ? "success" : "failed"}, {"data", data}};
}

// Awards and the next record are handled independently: either may come without the other, and an
// unreadable record keeps the old threshold of 2 but does not hold back the awards. A failure
// ignores both, though its reply carries both.
TEST_F(StepSystemTest, TheAnswerAnnouncesItsAwardsAndSetsTheNextThreshold) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        std::size_t announced;
        float threshold;
        std::string id;
    };
    const nlohmann::json next = {{"id", "next"}, {"rangeMin", 9}, {"rangeMax", 9}};
    const Case cases[] = {
        {"awards and a record", StepReply(0, true, next), 1, 9, "next"},
        {"a record without awards", StepReply(0, false, next), 0, 9, "next"},
        {"awards without a record", StepReply(0, true, nullptr), 1, 2, "walk"},
        {"an unreadable record", StepReply(0, true, {{"rangeMin", "many"}}), 1, 2, "walk"},
        {"a failure", StepReply(1001, true, next), 0, 2, "walk"},
    };
    Watch(LanternEvent::stepAward);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen(LanternEvent::stepAward).clear();
        // Without this the claim of the previous case would satisfy Answered(1) at once, before
        // the new answer had been handled.
        server.ClearRequests();
        auto steps = Started(2, 2);
        // The reply has to be queued before the step, since 2.5 passes the threshold of 2 and
        // sends the claim immediately.
        Script(kFinished, c.reply);
        Walk(2.5f);
        ASSERT_TRUE(Answered(1));
        ASSERT_EQ(Seen(LanternEvent::stepAward).size(), c.announced);
        if (c.announced) {
            const auto* awards =
                Seen(LanternEvent::stepAward)[0].GetItemAs<std::vector<QM::GameAward>>("stepAward");
            ASSERT_NE(awards, nullptr);
            ASSERT_EQ(awards->size(), 1u);
            EXPECT_FLOAT_EQ((*awards)[0].amount, 150);
        }
        EXPECT_FLOAT_EQ(steps->stepNumber, c.threshold);
        EXPECT_EQ(steps->step.id, c.id);
        EXPECT_FLOAT_EQ(steps->stepIndex, 0);
    }
}

// The claimed level comes from the "newEntity" of the message, 7, and not from the record given to
// Init, which names level 3. It is sent as text.
TEST_F(StepSystemTest, AMergeClaimsWithTheNewCatsLevel) {
    Watch(LanternEvent::CompositionAward);
    auto composition = std::make_shared<MoneySystem::Composition>();
    composition->Init(std::string("[{\"level\":3}]"));

    auto cat = std::make_shared<Parlor::Entity>();
    cat->level = 7;
    Notification merged(LanternEvent::Upgrade);
    merged.SetItem("newEntity", cat);
    merged.Send();
    ASSERT_TRUE(Answered(1));

    // Without "newEntity" the claim goes out all the same; the server finds no award for it and fails.
    Notification bare(LanternEvent::Upgrade);
    bare.Send();
    ASSERT_TRUE(Answered(2));

    const auto claims = Claims();
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0]["extensions"]["level"], "7");
    EXPECT_TRUE(claims[1]["extensions"]["level"].is_null());
    for (const auto& claim : claims)
        for (const auto& [name, value] : claim["extensions"].items())
            if (name != "level" && name != "scenic") {
                EXPECT_TRUE(value.is_null()) << name;
            }

    // Only the successful claim is announced.
    ASSERT_EQ(Seen(LanternEvent::CompositionAward).size(), 1u);
    const auto* awards =
        Seen(LanternEvent::CompositionAward)[0].GetItemAs<std::vector<QM::GameAward>>("CompositionAward");
    ASSERT_NE(awards, nullptr);
    ASSERT_EQ(awards->size(), 1u);
    // Type 3 and amount 2 are those of the "merge" entry in the served table, so the announced
    // award is the one the server picked by `level`.
    EXPECT_EQ((*awards)[0].awardType, 3);
    EXPECT_FLOAT_EQ((*awards)[0].amount, 2);
}

} // namespace
