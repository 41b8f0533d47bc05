// The new-player tasks against the local server: joining the server's task list into the saved one,
// counting steps from message 137, claiming (plain and doubled) and the save file "tasks".
#include "game/money/TaskSystem.h"

#include "devserver/GameEndpoints.h"
#include "devserver/GameTable.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Network.h"
#include "framework/data/Utility.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/GameSceneFixture.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/OxaNet.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using MoneySystem::TaskSystem;
using MoneySystem::TaskType;
using nlohmann::json;
using testing::ElementsAre;

// Counts the replies of the task game that reach the client's ads hook: it runs for every reply, failed
// ones included, right before the caller's callback.
class ReplyCounter : public QM::GameNet::GameNetDelegate {
  public:
    // Tests compare this count with an earlier reading to learn that a reply was handled, even
    // where the system under test calls nobody back.
    int replies = 0;
    int GetVideoCacheNum() override { return 0; }
    int GetInsCacheNum() override { return 0; }
    int GetNativeCacheNum() override { return 0; }
    void HandleAds(std::shared_ptr<QM::GameServerAds>, const std::string& gameCode) override {
        if (gameCode == TaskSystem::kGameCode) ++replies;
    }
    QM::DeviceInfo GetDeviceInfo() override { return {}; }
};

// `extra`, `amountType` and `ac` have fixed or derived values so that ExpectAward can check each
// field of a parsed award from the id and amount alone.
json AwardOf(const std::string& id, int amount) {
    return {{"id", id},   {"awardType", 0},  {"currency", "GOLD"}, {"amount", amount},
            {"extra", 1}, {"amountType", 2}, {"ac", "ac-" + id}};
}

json Offer(const json& id, int taked, const json& multiple, int amount) {
    return {{"taked", taked},
            {"description", "offer"},
            {"multiple", multiple},
            {"id", id},
            {"award", AwardOf("e" + (id.is_string() ? id.get<std::string>() : id.dump()), amount)}};
}

// Builds a single open event. By default there are two box awards; the join uses the second,
// "box1" with 222, for the last new task.
json State(int day, json offers, json boxAwards = json::array({AwardOf("box0", 111), AwardOf("box1", 222)})) {
    return {{"events", {{{"day", day}, {"open", 1}, {"eventAward", std::move(offers)}}}},
            {"boxAwards", std::move(boxAwards)}};
}

// The usual first answer: tasks 1, 2 and 8.
json FirstState() {
    // Task 2 comes already claimed and with an empty multiplier, task 8 comes last. The tests use
    // these differences, so changing a value here affects several of them.
    return State(3, {Offer("1", 0, "2", 100), Offer("2", 1, "", 200), Offer("8", 0, "3", 300)});
}

class TaskSystemTest : public testing_support::GameSceneFixture {
  protected:
    // The game client is not created here: a test calls StartClient when it wants one, which
    // leaves the case without a client testable.
    void SetUp() override {
        GameSceneFixture::SetUp();
        StartGame();
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        QM::OxaNet::token = server.IssueToken();
    }

    void TearDown() override {
        // Token and server address are process-wide and have to be reset, or a later test would
        // talk to a server that is gone.
        QM::OxaNet::token.clear();
        QM::QMConfig::ResetForTests();
        GameSceneFixture::TearDown();
    }

    // The game client, as the SDK's login would create it.
    void StartClient() {
        // The delegate is the fixture's counter, so its count can still be read whatever happens
        // to the scene object.
        QM::GameNet* net = rt().GetScene().CreateObject("Net")->Add<QM::GameNet>();
        net->gameDelegate = counter;
    }

    // The server's task game from now on, with this state extension; claims pay 800 coins.
    void Serve(const json& state) {
        // The one award has no "match", so every claim is paid. Its 800 differs from all offered
        // amounts, which shows whether a paid sum came from the server or from the task.
        const json table = {
            {"version", "t-1"},
            {"balances", {{{"awardType", 0}, {"currency", "GOLD"}}}},
            {"games",
             {{TaskSystem::kGameCode,
               {{"extensionKey", TaskSystem::kGameCode},
                {"state", state},
                {"awards",
                 {{{"name", "task"}, {"awardType", 0}, {"currency", "GOLD"}, {"amount", 800}}}}}}}}};
        std::string error;
        auto parsed = devserver::GameTable::Parse(table.dump(), error);
        ASSERT_TRUE(parsed) << error;
        // Registering again replaces what was served before, which is how a test moves on to the
        // next day's answer. `games` then sees only the requests made from here on.
        games = devserver::GameEndpoints::Create(std::move(*parsed));
        games->Register(server.server());
    }

    // A started system; with `waitForState` it returns once its state answer has been handled.
    std::shared_ptr<TaskSystem> Start(bool waitForState = true) {
        // Read before Init, so the reply to this system's own request is the one waited for.
        const int before = counter->replies;
        auto system = std::make_shared<TaskSystem>();
        system->Init(std::nullopt);
        if (waitForState) {
            // EXPECT is used because the fatal ASSERT macros work only in functions returning
            // void; a timeout is reported and the system is returned all the same.
            EXPECT_TRUE(RunUntilReal([&] { return counter->replies > before; }, 8));
        }
        return system;
    }

    // Sends one step of the given kind, as a game action does. Counting, saving and any follow-up
    // messages happen before this returns.
    static void Send(TaskType kind) {
        Notification n(LanternEvent::FulfilTask);
        n.SetItem("TaskType", kind);
        n.Send();
    }

    // Returns the shared task itself, not a copy, so tests may change its counters directly. Gives
    // null when the id is not in the list.
    static std::shared_ptr<MoneySystem::Task> Find(const TaskSystem& s, int id) {
        for (const auto& t : s.tasks.tasksList)
            if (t->id == id) return t;
        return nullptr;
    }

    std::filesystem::path SaveFile() const { return Utility::FilePath(TaskSystem::kSaveName); }

    // The deciphered claim requests the task game has seen.
    std::vector<json> Claims() const {
        std::vector<json> out;
        // Before the first Serve there are no endpoints to ask.
        if (!games) return out;
        for (const auto& seen : games->SeenRequests())
            if (seen.path == QM::GameNet::API_GAME_REWARD) out.push_back(json::parse(seen.plaintext));
        return out;
    }

    testing_support::ServerFixture server;
    std::shared_ptr<devserver::GameEndpoints> games;
    std::shared_ptr<ReplyCounter> counter = std::make_shared<ReplyCounter>();
};

void ExpectAward(const MoneySystem::Award& a, const std::string& id, int amount) {
    EXPECT_EQ(a.id, id);
    EXPECT_EQ(a.amount, amount);
    EXPECT_EQ(a.currency, "GOLD");
    EXPECT_EQ(a.extra, 1);
    EXPECT_EQ(a.amountType, 2);
    EXPECT_EQ(a.ac, "ac-" + id);
}

// A new record's time: local, taken while the system was made.
void ExpectMadeSince(const engine::DateTime& time, const engine::DateTime& before,
                     const engine::DateTime& after) {
    // The clock is read on both sides of the construction, so the check needs no fixed time and
    // tolerates a slow run.
    EXPECT_EQ(time.Kind(), engine::DateTimeKind::Local);
    EXPECT_LE(before, time);
    EXPECT_LE(time, after);
}

// ---- joining the server's list ----

TEST_F(TaskSystemTest, AFreshJoinAddsTheOfferedTasksAndTheLastTakesTheSecondBoxAward) {
    StartClient();
    Serve(FirstState());
    // Taken before Start because the record gets its time when the system is made, not when the
    // answer arrives.
    const engine::DateTime before = rt().GetClock().Now();
    auto system = Start();

    const auto& list = system->tasks.tasksList;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(system->tasks.day, 3);
    ExpectMadeSince(system->tasks.time, before, rt().GetClock().Now());

    EXPECT_EQ(list[0]->id, 1);
    EXPECT_EQ(list[0]->taskType, TaskType::purchase);
    // Description and target come from the game's built-in row for the id; the server supplies the
    // claimed flag, the award and the multiplier.
    EXPECT_EQ(list[0]->describe, "购买30次猫");
    EXPECT_EQ(list[0]->taget, 30);
    EXPECT_EQ(list[0]->current, 0);
    EXPECT_EQ(list[0]->taked, 0);
    ExpectAward(list[0]->award, "e1", 100);
    EXPECT_EQ(list[0]->multiple, "2");

    EXPECT_EQ(list[1]->taskType, TaskType::compound);
    EXPECT_EQ(list[1]->describe, "合成20次猫");
    EXPECT_EQ(list[1]->taget, 20);
    EXPECT_EQ(list[1]->taked, 1);
    ExpectAward(list[1]->award, "e2", 200);
    // The empty multiplier offered for task 2 is kept as an empty string, which is not the same as
    // having none.
    EXPECT_EQ(list[1]->multiple, std::optional<std::string>(""));

    EXPECT_EQ(list[2]->taskType, TaskType::All);
    EXPECT_EQ(list[2]->describe, "完成所有任务");
    EXPECT_EQ(list[2]->taget, 7);
    // Task 8 was offered "e8" with 300 and multiplier "3". As the last new task it takes the
    // second box award instead and loses the multiplier.
    ExpectAward(list[2]->award, "box1", 222);
    EXPECT_EQ(list[2]->multiple, std::nullopt);

    // The configuration line is logged at error level, so tests that run a join cannot demand a
    // log without errors.
    EXPECT_TRUE(log().Contains("任务配置", engine::LogType::Error));
    // The join itself writes nothing.
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

// For a task already saved, only `taked` is taken from the answer, and in both directions: task 1
// goes from 0 to 1 and task 2 from 1 to 0. Progress, award and multiplier remain those of the
// first join.
TEST_F(TaskSystemTest, ARejoinOnlyFollowsTheClaimedFlagsAndKeepsTasksTheServerDropped) {
    StartClient();
    Serve(FirstState());
    {
        auto first = Start();
        // Each counted step saves the record. The block then ends the first system, so the second
        // one can know the 5 purchases only from the file.
        for (int i = 0; i < 5; ++i) Send(TaskType::purchase);
    }
    // Next day: task 1 claimed, other awards and multipliers offered, task 8 no longer listed.
    Serve(State(4, {Offer("1", 1, "9", 900), Offer("2", 0, nullptr, 901)}));
    auto system = Start();

    const auto& list = system->tasks.tasksList;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(system->tasks.day, 4);
    EXPECT_EQ(list[0]->id, 1);
    EXPECT_EQ(list[0]->taked, 1);
    EXPECT_EQ(list[0]->current, 5);
    ExpectAward(list[0]->award, "e1", 100);
    EXPECT_EQ(list[0]->multiple, "2");
    EXPECT_EQ(list[1]->taked, 0);
    // Task 2 is last in the new answer but not new, so it gets neither a box award nor a cleared
    // multiplier.
    EXPECT_EQ(list[1]->multiple, std::optional<std::string>(""));
    EXPECT_EQ(list[2]->id, 8);
    // Task 8 is missing from the new answer and still keeps its place and its award from the day
    // before.
    ExpectAward(list[2]->award, "box1", 222);
}

// The saved record must survive each unusable answer whole. In the "unreadable offers" case the
// day, 9, could be read, yet it is not adopted without its offers: the day stays 5.
TEST_F(TaskSystemTest, AnAnswerWithoutAUsableTaskEventChangesNothing) {
    struct Case {
        const char* name;
        json state;
        bool fail;
    };
    const Case cases[] = {
        {"empty events", {{"events", json::array()}, {"boxAwards", json::array()}}, false},
        {"no events member", {{"boxAwards", json::array()}}, false},
        {"null first event", {{"events", {nullptr}}}, false},
        {"unreadable offers", {{"events", {{{"day", 9}, {"eventAward", "x"}}}}}, false},
        {"failed answer", FirstState(), true},
    };
    StartClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The saved record is written anew for each case and differs from FirstState (day 5
        // against 3, one task against three), so a join that took effect would be noticed.
        MoneySystem::TackConfig saved;
        saved.day = 5;
        auto task = std::make_shared<MoneySystem::Task>();
        task->id = 2;
        task->taskType = TaskType::compound;
        task->current = 4;
        task->taget = 20;
        saved.tasksList = {task};
        ASSERT_TRUE(Utility::Save(saved, TaskSystem::kSaveName));

        Serve(c.state);
        // The queued error is answered in place of the registered endpoint, so the good state
        // served above never reaches the client.
        if (c.fail) server.QueueReply(QM::GameNet::API_GAME_INFO, devserver::Reply::Error(500, 500, "boom"));
        auto system = Start();

        EXPECT_EQ(system->tasks.day, 5);
        ASSERT_EQ(system->tasks.tasksList.size(), 1u);
        EXPECT_EQ(system->tasks.tasksList[0]->current, 4);
    }
}

// The box award is looked up at the second position. With only "box0" there is none, so task 8
// keeps its offered "e8" with 300, but its multiplier "3" is dropped all the same.
TEST_F(TaskSystemTest, WithOneBoxAwardTheLastNewTaskKeepsItsOwnAwardWithoutMultiplier) {
    StartClient();
    Serve(State(3, {Offer("1", 0, "2", 100), Offer("8", 0, "3", 300)}, json::array({AwardOf("box0", 111)})));
    auto system = Start();

    ASSERT_EQ(system->tasks.tasksList.size(), 2u);
    const auto& last = system->tasks.tasksList[1];
    EXPECT_EQ(last->id, 8);
    ExpectAward(last->award, "e8", 300);
    EXPECT_EQ(last->multiple, std::nullopt);
}

// Of three offers one survives: "x" is not a number, 9 is a number without a built-in task. Each
// of the two skipped offers leaves a warning.
TEST_F(TaskSystemTest, IdsThatAreNotDecimalOrHaveNoBuiltinRowAreSkipped) {
    StartClient();
    // "9" is the last entry: skipped, it takes the box award with it and task 2 stays an ordinary task.
    Serve(State(3, {Offer("x", 1, "2", 100), Offer("2", 1, "4", 200), Offer(9, 1, "3", 300)}));
    auto system = Start();

    ASSERT_EQ(system->tasks.tasksList.size(), 1u);
    const auto& task = system->tasks.tasksList[0];
    EXPECT_EQ(task->id, 2);
    EXPECT_EQ(task->taked, 1);
    ExpectAward(task->award, "e2", 200);
    // The multiplier "4" is still there, which shows that task 2 was not treated as the last one
    // after 9 was skipped.
    EXPECT_EQ(task->multiple, "4");
    EXPECT_TRUE(log().Contains("\"x\"", engine::LogType::Warning));
    EXPECT_TRUE(log().Contains("task 9", engine::LogType::Warning));
}

// ---- counting ----

TEST_F(TaskSystemTest, ThirtyPurchasesCompleteTaskOneAndCountTheAllTaskInsideTheDelivery) {
    StartClient();
    Serve(FirstState());
    auto system = Start();
    auto purchase = Find(*system, 1);
    // Task 8 counts completed tasks; the handlers below read its counter to show when it was
    // raised.
    auto all = Find(*system, 8);

    std::vector<std::string> seen;
    auto& bus = MessageDispacher::Instance();
    // These handlers are added after the system's own, so the system has already counted a message
    // when they record it.
    bus.AddNotification(LanternEvent::InitTask, DelMessageHandle::Bind(nullptr, [&](Notification& n) {
                            seen.push_back("144 TY " + std::to_string(n.GetInt("TY")));
                        }));
    bus.AddNotification(LanternEvent::FulfilTask, DelMessageHandle::Bind(nullptr, [&](Notification& n) {
                            const TaskType* kind = n.GetItemAs<TaskType>("TaskType");
                            seen.push_back("137 " + std::to_string(kind ? static_cast<int>(*kind) : -1) +
                                           " all " + std::to_string(all->current));
                        }));

    // Stops one short of the target of 30: the purchases are counted, but nothing is completed and
    // task 8 does not move.
    for (int i = 0; i < 29; ++i) Send(TaskType::purchase);
    EXPECT_EQ(purchase->current, 29);
    EXPECT_EQ(all->current, 0);
    // Drops the entries of the first 29 messages, leaving only what the thirtieth causes.
    seen.clear();

    Send(TaskType::purchase);
    EXPECT_EQ(purchase->current, 30);
    EXPECT_EQ(all->current, 1);
    // 144 first, then the nested 137 (All, already counted) before the purchase message's next handler.
    EXPECT_THAT(seen, ElementsAre("144 TY 1", "137 8 all 1", "137 1 all 1"));
    // The file has both counters, 30 and 1, so the nested count was saved too and not only the
    // purchase.
    auto saved = Utility::Load<MoneySystem::TackConfig>(TaskSystem::kSaveName);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->tasksList.size(), 3u);
    EXPECT_EQ(saved->tasksList[0]->current, 30);
    EXPECT_EQ(saved->tasksList[2]->current, 1);
    EXPECT_EQ(saved->day, 3);

    // At its target, or of a kind without a task: nothing changes, nothing is saved or sent.
    std::filesystem::remove(SaveFile());
    seen.clear();
    Send(TaskType::purchase);
    Send(TaskType::Rolled);
    EXPECT_EQ(purchase->current, 30);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    // Only the two messages sent by the test appear. Neither produced a 144 or a further 137, and
    // the counter of task 8 still reads 1.
    EXPECT_THAT(seen, ElementsAre("137 1 all 1", "137 3 all 1"));
}

// Completing the task that counts the others must not count as a completion again, or it would
// feed itself.
TEST_F(TaskSystemTest, TheAllTaskReachingItsTargetAnnouncesItOnceAndStops) {
    StartClient();
    Serve(FirstState());
    auto system = Start();
    // Both counters are placed one step before their targets, 20 and 7, so that a single message
    // completes both.
    Find(*system, 2)->current = 19;
    Find(*system, 8)->current = 6;

    int halos = 0;
    MessageDispacher::Instance().AddNotification(
        LanternEvent::InitTask, DelMessageHandle::Bind(nullptr, [&](Notification&) { ++halos; }));
    Send(TaskType::compound);
    EXPECT_EQ(Find(*system, 2)->current, 20);
    EXPECT_EQ(Find(*system, 8)->current, 7);
    // One announcement for task 2 and one for task 8, both sent within the single Send above.
    EXPECT_EQ(halos, 2);
}

// ---- claiming ----

TEST_F(TaskSystemTest, AClaimSendsTheTaskAndDayAndDoublesOnlyWhenAsked) {
    struct Case {
        bool stimulate;
        json doubleAward;
    };
    // The flag goes out as the text "1" when doubling is asked for and as null, not "0", when it
    // is not.
    const Case cases[] = {{true, "1"}, {false, nullptr}};
    StartClient();
    Serve(FirstState());
    auto system = Start();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stimulate);
        // Removed so that the record read at the end must have been written by this claim.
        std::filesystem::remove(SaveFile());
        // Takes tasks 1 and 8. The one between them, task 2, is already marked as claimed by the
        // server and would be refused.
        auto task = system->tasks.tasksList[i == 0 ? 0 : 2];
        task->current = task->taget;
        int calls = 0;
        std::shared_ptr<QM::GameData> answer;
        system->AcceptingAward(
            task,
            [&](bool success, std::shared_ptr<QM::GameData> data) {
                ++calls;
                EXPECT_TRUE(success);
                answer = std::move(data);
            },
            cases[i].stimulate);
        ASSERT_TRUE(RunUntilReal([&] { return calls > 0; }, 8));

        const auto claims = Claims();
        // The endpoints keep every claim they saw, so the second pass expects two in all and looks
        // at the last.
        ASSERT_EQ(claims.size(), i + 1);
        const json& sent = claims.back();
        EXPECT_EQ(sent["gameCode"], TaskSystem::kGameCode);
        // Walks through all extensions rather than just the expected ones, so an extra field that
        // is set by mistake fails the test. The event id and the day are sent as text.
        for (const auto& [name, value] : sent["extensions"].items()) {
            SCOPED_TRACE(name);
            if (name == "eventId")
                EXPECT_EQ(value, std::to_string(task->id));
            else if (name == "day")
                EXPECT_EQ(value, "3");
            else if (name == "doubleAward")
                EXPECT_EQ(value, cases[i].doubleAward);
            else if (name == "scenic")
                EXPECT_EQ(value, 0);
            else
                EXPECT_TRUE(value.is_null());
        }
        EXPECT_EQ(calls, 1);
        // The local flag is set from the successful answer and saved, as the file read below
        // confirms; the amount handed on is the server's 800, not the 100 or 222 shown on the
        // task.
        EXPECT_EQ(task->taked, 1);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->awards.size(), 1u);
        EXPECT_EQ(answer->awards[0].amount, 800);
        auto saved = Utility::Load<MoneySystem::TackConfig>(TaskSystem::kSaveName);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->tasksList[i == 0 ? 0 : 2]->taked, 1);
    }
}

// A claim needs a task that is at its target and not yet claimed. Task 1 stands at 29 of 30, task
// 2 is full but already claimed, and a null task is ignored; none of them gets a callback.
TEST_F(TaskSystemTest, UnfinishedAndClaimedTasksAreNotClaimed) {
    StartClient();
    Serve(FirstState());
    auto system = Start();
    auto unfinished = Find(*system, 1);
    unfinished->current = 29;
    auto claimed = Find(*system, 2); // taked 1 from the server
    claimed->current = 20;
    auto ready = Find(*system, 8);
    ready->current = 7;

    int refusedCalls = 0;
    auto refused = [&](bool, std::shared_ptr<QM::GameData>) { ++refusedCalls; };
    system->AcceptingAward(unfinished, refused, false);
    system->AcceptingAward(claimed, refused, true);
    system->AcceptingAward(nullptr, refused, false);
    int calls = 0;
    // The valid claim is sent last. By the time it is answered, a request wrongly sent before it
    // would have had its chance to show up in the claims.
    system->AcceptingAward(
        ready, [&](bool, std::shared_ptr<QM::GameData>) { ++calls; }, false);
    ASSERT_TRUE(RunUntilReal([&] { return calls > 0; }, 8));

    const auto claims = Claims();
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["extensions"]["eventId"], "8");
    EXPECT_EQ(refusedCalls, 0);
    EXPECT_EQ(unfinished->taked, 0);
}

// After a server error the task stays claimable: no flag, no save, and the caller is not told.
TEST_F(TaskSystemTest, AFailedClaimChangesNothingAndCallsNothingBack) {
    StartClient();
    Serve(FirstState());
    auto system = Start();
    auto task = Find(*system, 1);
    task->current = 30;

    server.QueueReply(QM::GameNet::API_GAME_REWARD, devserver::Reply::Error(500, 500, "boom"));
    const int before = counter->replies;
    int calls = 0;
    system->AcceptingAward(
        task, [&](bool, std::shared_ptr<QM::GameData>) { ++calls; }, true);
    // The callback is not expected to run, so the wait is on the delegate's counter, which also
    // rises for failed replies.
    ASSERT_TRUE(RunUntilReal([&] { return counter->replies > before; }, 8));

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(task->taked, 0);
    // The join writes no file and the counter was changed directly, so a file here could only come
    // from the failed claim.
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

// No client is on the scene, so both the state request and the claim fail at once with a warning.
TEST_F(TaskSystemTest, WithoutAGameClientNothingIsAskedOrClaimed) {
    auto system = Start(false);
    EXPECT_TRUE(log().Contains("GameNet Not Instantiate", engine::LogType::Warning));
    EXPECT_TRUE(system->tasks.tasksList.empty());

    auto task = std::make_shared<MoneySystem::Task>();
    task->id = 1;
    // The task is full and unclaimed, so the missing client is the only reason left for the claim
    // to come to nothing.
    task->current = task->taget = 30;
    system->tasks.tasksList = {task};
    // The start has logged the same text; clearing makes the next check speak for the claim alone.
    log().Clear();
    int calls = 0;
    system->AcceptingAward(
        task, [&](bool, std::shared_ptr<QM::GameData>) { ++calls; }, false);
    EXPECT_TRUE(log().Contains("GameNet Not Instantiate", engine::LogType::Warning));
    // A few frames pass so that a late callback would be caught as well.
    StepFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(task->taked, 0);
}

// ---- the save file ----

TEST_F(TaskSystemTest, TheSavedRecordRoundTripsKeepingNullApartFromEmpty) {
    MoneySystem::TackConfig record;
    record.time = engine::DateTime(2024, 2, 29, 23, 59, 58, engine::DateTimeKind::Local);
    record.day = 12;
    // Null, empty and a real value: the file format has to keep the first two apart, since tasks
    // use both.
    const std::optional<std::string> multiples[] = {std::nullopt, std::string(), std::string("1.5")};
    for (int i = 0; i < 3; ++i) {
        auto t = std::make_shared<MoneySystem::Task>();
        t->id = i + 1;
        t->taskType = static_cast<TaskType>(i + 1);
        t->describe = "任务" + std::to_string(i);
        t->current = i;
        t->taget = 10 + i;
        // The fields get different values, so two of them swapped on reading or writing would be
        // noticed.
        t->award = {"a" + std::to_string(i), 3, "YUANBAO", 50 + i, 7, 8, ""};
        t->taked = i % 2;
        t->multiple = multiples[i];
        record.tasksList.push_back(t);
    }
    ASSERT_TRUE(Utility::Save(record, TaskSystem::kSaveName));

    // Without a client no answer is joined in, so the system holds exactly what it read from the
    // file.
    auto system = Start(false);
    const MoneySystem::TackConfig& loaded = system->tasks;
    EXPECT_EQ(loaded.time, record.time);
    EXPECT_EQ(loaded.day, 12);
    ASSERT_EQ(loaded.tasksList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& a = *record.tasksList[i];
        const auto& b = *loaded.tasksList[i];
        EXPECT_EQ(b.taskType, a.taskType);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.describe, a.describe);
        EXPECT_EQ(b.current, a.current);
        EXPECT_EQ(b.taget, a.taget);
        EXPECT_EQ(b.award.id, a.award.id);
        EXPECT_EQ(b.award.awardType, a.award.awardType);
        EXPECT_EQ(b.award.currency, a.award.currency);
        EXPECT_EQ(b.award.amount, a.award.amount);
        EXPECT_EQ(b.award.extra, a.award.extra);
        EXPECT_EQ(b.award.amountType, a.award.amountType);
        EXPECT_EQ(b.award.ac, a.award.ac);
        EXPECT_EQ(b.taked, a.taked);
        EXPECT_EQ(b.multiple, a.multiple);
    }
}

// Covers three ways a file can be unusable: it is not a record, it ends too early, or it is
// complete but lists a null task. In each case the old bytes are moved to a ".corrupt" file and
// the system starts with day 0 and no tasks.
TEST_F(TaskSystemTest, AnUnusableFileIsSetAsideAndAFreshRecordMade) {
    MoneySystem::TackConfig withHole;
    withHole.day = 4;
    withHole.tasksList = {nullptr};
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "LCSV\x01not a record"},
        {"truncated", BinaryWriter::Encode(withHole).substr(0, 20)},
        {"a null task", BinaryWriter::Encode(withHole)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left in place, the file of the previous case would satisfy the check that this one was
        // set aside.
        std::filesystem::remove(SaveFile().string() + ".corrupt");
        testing_support::WriteRaw(SaveFile(), c.bytes);
        log().Clear();

        const engine::DateTime before = rt().GetClock().Now();
        auto system = Start(false);
        EXPECT_EQ(system->tasks.day, 0);
        EXPECT_TRUE(system->tasks.tasksList.empty());
        ExpectMadeSince(system->tasks.time, before, rt().GetClock().Now());
        EXPECT_TRUE(std::filesystem::exists(SaveFile().string() + ".corrupt"));
        // The fresh record lives in memory only; it is not written at the start.
        EXPECT_FALSE(std::filesystem::exists(SaveFile()));
        EXPECT_GE(log().Count(engine::LogType::Error), 1u);
    }
}

} // namespace
