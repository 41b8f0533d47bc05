// The game-reward client and the custom bubble games against the local server: what the server deciphers,
// the order of a reply's effects (balances, ads, callback), the failure paths, and the coin crediting of
// the custom bubble games.
#include "sdk/net/GameNet.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Network.h"
#include "game/Game.h"
#include "game/rules/DataService.h"
#include "sdk/ads/Utils.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/DeviceUtil.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/GameNetCategory.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/crypto/AESUtil.h"
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::ElementsAre;

// Expected writes this text as `white_list` and the claim test searches the log for it, so one
// constant keeps both checks on the same value.
constexpr const char* kAndroidId = "9f8e7d6c5b4a3921";

// Device facts as the login bootstrap would gather them; the flags differ pairwise so that a mix-up
// shows.
QM::DeviceInfo Device() {
    QM::DeviceInfo d;
    d.isVpn = true;
    d.isAgency = true;
    d.isRoot = false;
    d.isDebug = false;
    d.androidId = kAndroidId;
    d.country = "CN";
    // Expected has no member for this value, so a request that carried it would fail the
    // comparison of the whole text.
    d.imei = "865432109876543";
    return d;
}

// Plays the host's part for the game client. The three cache counts differ (2, 3, 4) so that
// swapped members show up against the fixed numbers in Expected: video 2, interstitial 3, native
// 4.
class FakeDelegate : public QM::GameNet::GameNetDelegate {
  public:
    std::vector<std::pair<bool, std::string>> ads; // (had an ad block, game code)
    // Optional and not owned. It points at a vector local to one test, so that vector has to live
    // until the last HandleAds call; while it is null, just `ads` is filled.
    std::vector<std::string>* order = nullptr;

    int GetVideoCacheNum() override { return 2; }
    int GetInsCacheNum() override { return 3; }
    int GetNativeCacheNum() override { return 4; }
    // Keeps whether a block came, not its content. A null `data` is a normal call here: failed
    // fetches and replies without ads are recorded as false.
    void HandleAds(std::shared_ptr<QM::GameServerAds> data, const std::string& gameCode) override {
        ads.emplace_back(data != nullptr, gameCode);
        if (order) order->push_back("ads");
    }
    QM::DeviceInfo GetDeviceInfo() override { return Device(); }
};

// What one fetch callback delivered, filled by Into. `calls` is a counter rather than a flag so
// that a callback run twice shows as 2.
struct GameOutcome {
    int calls = 0;
    bool success = false;
    std::optional<std::string> code, msg;
    std::shared_ptr<QM::GameData> data;
};

class GameNetTest : public testing_support::RuntimeFixture {
  protected:
    // `server` is declared before `java`, so it is already constructed when the body asks it for
    // the URL and a token. Both are in place before the GameNet component is added.
    GameNetTest()
        : java(std::make_unique<testing_support::JavaFixture>(
              rt(), nlohmann::json{{"device", {{"channel", "huawei"}, {"versionCode", 42}}}})) {
        QM::QMConfig::OverrideServerUrls(server.BaseUrl());
        QM::OxaNet::token = server.IssueToken();
        // Listeners, coins and the sink are static and outlive a test. Cleanup comes before the
        // coin reset because the coin setter raises events, which listeners left by an earlier
        // test would otherwise receive.
        QM::EventDispatcher::Cleanup();
        QM::QMGlobalData::coinAmount(0);
        QM::BalanceSink::SetSink(nullptr);
        net = rt().GetScene().CreateObject("Net")->Add<QM::GameNet>();
        delegate = std::make_shared<FakeDelegate>();
        // The fixture keeps its own shared reference, so `delegate` stays readable even after a
        // test sets the client's gameDelegate to null.
        net->gameDelegate = delegate;
    }

    // Undoes the static state set up by the constructor and the tests. Sink and listeners go
    // first: CustomBubbleTest binds them to `this`, and resetting the coins would still call its
    // handlers.
    void TearDown() override {
        QM::BalanceSink::SetSink(nullptr);
        QM::EventDispatcher::Cleanup();
        QM::QMGlobalData::coinAmount(0);
        QM::OxaNet::token.clear();
        QM::QMConfig::ResetForTests();
        // The Java fixture was built on rt(), so it is released before the base class takes the
        // runtime down.
        java.reset();
        RuntimeFixture::TearDown();
    }

    // The returned callback holds a reference to `out`, so `out` must stay alive until the reply
    // has come; tests therefore wait on `out.calls` before leaving the scope. A second call
    // overwrites the values but still raises the counter.
    QM::GameNet::FetchGameComplete Into(GameOutcome& out) {
        return [&out](bool success, const std::optional<std::string>& code,
                      const std::optional<std::string>& msg, std::shared_ptr<QM::GameData> data) {
            ++out.calls;
            out.success = success;
            out.code = code;
            out.msg = msg;
            out.data = std::move(data);
        };
    }

    // Takes the counter by reference because the callback raises it while the runtime is being
    // run; a copy would stay at 0. A counter already above 0 ends the wait at once, so each new
    // fetch needs a fresh one.
    bool Wait(const int& calls) {
        return RunUntilReal([&] { return calls > 0; }, 8);
    }

    // The plain text of the n-th request the game endpoints deciphered.
    std::string Seen(std::size_t n) {
        // `n` counts from 0. An index past the end gives an empty text instead of an invalid
        // access; RandomOf turns that into "?", and the comparison with Expected then fails with a
        // readable message.
        const auto seen = server.Games()->SeenRequests();
        return n < seen.size() ? seen[n].plaintext : std::string();
    }

    // Read from the configuration at each call, so scripted replies and recorded requests use the
    // same pair the configuration holds at that moment.
    static std::string Key() { return QM::QMConfig::Instance()->PPPPP; }
    static std::string Iv() { return QM::QMConfig::Instance()->VVVVV; }

    // A scripted game reply, enciphered as the server sends it.
    void Script(const std::string& path, const nlohmann::json& reply) {
        // Only the body is set; status and the rest keep the defaults of Reply. The reply is
        // queued for one path, so that path must be the one the following fetch uses:
        // API_GAME_REWARD for awards, API_GAME_INFO for infos.
        devserver::Reply r;
        r.body = QM::AESUtil::Encrypt(reply.dump(), Key(), Iv());
        server.QueueReply(path, r);
    }
    // The deciphered body of the last request the server logged.
    std::string LastBody() {
        // Reads the raw request log, so the body has to be deciphered here, whereas Seen gets
        // plain text from the game endpoints. An empty log gives an empty text.
        const auto requests = server.Requests();
        return requests.empty() ? std::string() : QM::AESUtil::Decrypt(requests.back().body, Key(), Iv());
    }

    // The request text the client should send: every extension member in declared order, null unless
    // set, `scenic` 0.
    std::string Expected(const std::optional<std::string>& gameCode, const std::string& random,
                         const std::optional<std::map<std::string, std::string>>& extensions,
                         const std::string& stat = "null") {
        const std::string vn = rt().App().VersionName();
        std::string ext = "null";
        // No map at all gives the bare word null. A map that is present but empty would instead
        // give the whole object with its members null, so the two cases stay distinct.
        if (extensions) {
            ext = "{";
            // The sequence of this list is the sequence in the expected text. Tests compare whole
            // strings, so moving, adding or dropping a name changes each expectation that has
            // extensions.
            const char* names[] = {"ticket",     "appName",
                                   "rewardId",   "eventName",
                                   "activityId", "gameRoundTableToken",
                                   "bizCode",    "supportActivitys",
                                   "preAwardId", "step",
                                   "level",      "addGold",
                                   "addYuanbao", "doubleAward",
                                   "punchId",    "scenicId",
                                   "answerId",   "scenic",
                                   "cityId",     "eventId",
                                   "day"};
            bool first = true;
            for (const char* name : names) {
                if (!first) ext += ",";
                first = false;
                ext += "\"" + std::string(name) + "\":";
                // With cityId "3" and punchId "2" the text holds "punchId":"2" and "cityId":"3",
                // and null for the other quoted members. A key that is not in `names` is dropped
                // without a message.
                auto it = extensions->find(name);
                // `scenic` is a bare number, not a quoted text or null, and is written as 0 even
                // if the map holds an entry for it.
                if (std::string(name) == "scenic")
                    ext += "0";
                else
                    ext += it == extensions->end() ? "null" : "\"" + it->second + "\"";
            }
            ext += "}";
        }
        // Values are spliced in without JSON escaping, so they must not contain quotes or
        // backslashes. The literals mirror other places: 3, 2 and 4 from FakeDelegate, 42 and
        // huawei from the Java fixture, CN and the flags from Device. Change them together.
        return std::string("{\"gameCode\":") + (gameCode ? "\"" + *gameCode + "\"" : "null") +
               ",\"cachedInterstitial\":3,\"cachedVideo\":2,\"cachedNative\":4,\"bizAction\":{"
               "\"productversionname\":\"" +
               vn +
               "\",\"productversioncode\":\"42\",\"channel\":\"huawei\",\"country_code_client\":\"CN\","
               "\"white_list\":\"" +
               kAndroidId +
               "\",\"is_root\":false,\"is_agency\":true,\"is_debug\":false,\"is_vpn\":true},\"extensions\":" +
               ext + ",\"stat\":" + stat + ",\"random\":\"" + random + "\"}";
    }

    // The random text cannot be written down beforehand, so tests take it from the sent request
    // and put it back into Expected. Its place at the end and its being a string are still
    // checked.
    static std::string RandomOf(const std::string& plaintext) {
        // Parsing with exceptions turned off gives a discarded value for broken text. That is not
        // an object, so the result is "?" and the test fails on the comparison rather than on a
        // thrown exception.
        const nlohmann::json j = nlohmann::json::parse(plaintext, nullptr, false);
        return j.is_object() && j.contains("random") && j["random"].is_string()
                   ? j["random"].get<std::string>()
                   : std::string("?");
    }

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    // Not owned by the fixture: the component was added to the "Net" object of the runtime's
    // scene.
    QM::GameNet* net = nullptr;
    std::shared_ptr<FakeDelegate> delegate;
};

TEST_F(GameNetTest, CreationSetsTheInstanceAndTheFixedHeadersWithoutAChannel) {
    EXPECT_EQ(QM::GameNet::Instance.Get(), net);
    // Copied into plain pairs so that ElementsAre can check content, order and length together.
    // The Java fixture does have a channel, so a fourth entry for it would fail here.
    std::vector<std::pair<std::string, std::string>> headers(net->HeaderDict.begin(), net->HeaderDict.end());
    EXPECT_THAT(headers, ElementsAre(std::pair<std::string, std::string>{"Content-Type", "application/json"},
                                     std::pair<std::string, std::string>{"productversionname",
                                                                         rt().App().VersionName()},
                                     std::pair<std::string, std::string>{"productversioncode", "42"}));
    EXPECT_EQ(net->GetUrl(), server.BaseUrl());
}

TEST_F(GameNetTest, VersionCodeAndChannelComeFromTheJavaSideAndFallBackWithoutOne) {
    EXPECT_EQ(QM::DeviceUtil::GetVersionCode(), 42);
    EXPECT_EQ(Vel::Lumo::Utils::GetChannelName(), "huawei");
    // Takes the Java side away in the middle of the test. The later reset in TearDown then finds
    // an empty pointer and does nothing.
    java.reset();
    EXPECT_EQ(QM::DeviceUtil::GetVersionCode(), 1);
    EXPECT_EQ(Vel::Lumo::Utils::GetChannelName(), "");
}

TEST_F(GameNetTest, CheckInClaimSendsTheEnvelopeAndSucceeds) {
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    extends->cityId = "3";
    extends->punchId = "2";
    GameOutcome out;
    net->FetchGameAward("GameLanternCat", Into(out), extends);
    ASSERT_TRUE(Wait(out.calls));

    const std::string sent = Seen(0);
    // The game code, both extension texts and all fixed members are compared as one string, so a
    // changed member order fails as well as a changed value.
    EXPECT_EQ(sent, Expected("GameLanternCat", RandomOf(sent),
                             std::map<std::string, std::string>{{"cityId", "3"}, {"punchId", "2"}}));
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.success);
    EXPECT_EQ(out.code, "0");
    ASSERT_TRUE(out.data);
    ASSERT_EQ(out.data->awards.size(), 1u);
    EXPECT_EQ(out.data->awards[0].awardType, 0);
    // No reply is scripted here, so the server picks the amount and just a lower bound can be
    // checked.
    EXPECT_GE(out.data->awards[0].amount, 2000);
    // The request log masks the device's id.
    EXPECT_FALSE(log().Contains(kAndroidId));
    // The local server sends no ad block.
    EXPECT_THAT(delegate->ads, ElementsAre(std::pair<bool, std::string>{false, "GameLanternCat"}));
}

TEST_F(GameNetTest, DailyTaskRequestHasNoGameCodeAndOnlyItsTwoExtensionTexts) {
    int calls = 0;
    bool success = false;
    net->FetchGameDailyTask("default_wechatbinding,default_video",
                            [&](bool ok, const std::optional<std::string>&, const std::optional<std::string>&,
                                const std::vector<QM::GameDailyTaskData>&) {
                                ++calls;
                                success = ok;
                            });
    ASSERT_TRUE(Wait(calls));
    const std::string sent = Seen(0);
    // The missing game code must go out as null. The caller passes the activity list alone, so the
    // bizCode text "dailyTask" has to come from the client itself.
    EXPECT_EQ(sent, Expected(std::nullopt, RandomOf(sent),
                             std::map<std::string, std::string>{
                                 {"bizCode", "dailyTask"},
                                 {"supportActivitys", "default_wechatbinding,default_video"}}));
    EXPECT_TRUE(success);
    // The daily-task list hands nothing to the ads hook.
    EXPECT_TRUE(delegate->ads.empty());
}

TEST_F(GameNetTest, StatAdSetsOneFlagByAdType) {
    struct Case {
        int adType;
        const char* stat;
    };
    // Type 0 raises `video`, type 1 raises `interstitial`, and type 5 stands for a value with no
    // flag of its own: both stay 0, yet the request is still sent.
    const Case cases[] = {
        {0, "{\"video\":1,\"interstitial\":0,\"statType\":1}"},
        {1, "{\"video\":0,\"interstitial\":1,\"statType\":1}"},
        {5, "{\"video\":0,\"interstitial\":0,\"statType\":1}"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].adType);
        net->StatAd("GameBubble", cases[i].adType, 1);
        // StatAd is called without a callback, so the test waits for the server's count instead.
        // For i = 1 it needs two seen requests; waiting before the next call keeps request i
        // paired with case i.
        ASSERT_TRUE(RunUntilReal([&] { return server.Games()->SeenRequests().size() > i; }, 8));
        const std::string sent = Seen(i);
        EXPECT_EQ(sent, Expected("GameBubble", RandomOf(sent), std::nullopt, cases[i].stat));
    }
}

TEST_F(GameNetTest, BalancesReachTheGameTableBeforeTheCallbackAlsoOnAFailedReply) {
    // The game is added after the fixture has cleared the balance sink, so a handler it installs
    // stays in place for the reply.
    Parlor::Game* game = rt().GetScene().CreateObject("Game")->Add<Parlor::Game>();
    ASSERT_EQ(Parlor::Game::instance(), game);
    Script(QM::GameNet::API_GAME_REWARD,
           {{"code", 1001},
            {"msg", "limit reached"},
            {"data",
             {{"balances", {{{"awardType", 3}, {"currency", "YUANBAO"}, {"amount", 250}}}},
              {"ads", {{"actual", {{"video", true}}}}}}}});

    std::vector<std::string> order;
    delegate->order = &order;
    GameOutcome out;
    // Starts at -1, an amount the reply does not hold, so a table without the entry can be told
    // from one with a wrong amount.
    float ingotsAtCallback = -1;
    // The table is read inside the callback, because a look at it afterwards could not tell
    // whether the balance came before or after the call.
    net->FetchGameAward("GameMoneyBox",
                        [&](bool success, const std::optional<std::string>& code,
                            const std::optional<std::string>& msg, std::shared_ptr<QM::GameData> data) {
                            order.push_back("callback");
                            const auto& table = game->dataService()->BalanceInfoDictionary();
                            auto it = table.find(3);
                            if (it != table.end() && it->second) ingotsAtCallback = it->second->amount;
                            Into(out)(success, code, msg, std::move(data));
                        });
    ASSERT_TRUE(Wait(out.calls));

    // A code other than 0 makes the fetch fail, but code, message and data are still handed over.
    // The number 1001 of the reply arrives as the text "1001".
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.code, "1001");
    EXPECT_EQ(out.msg, "limit reached");
    EXPECT_TRUE(out.data);
    EXPECT_EQ(ingotsAtCallback, 250);
    EXPECT_THAT(order, ElementsAre("ads", "callback"));
    EXPECT_THAT(delegate->ads, ElementsAre(std::pair<bool, std::string>{true, "GameMoneyBox"}));
}

TEST_F(GameNetTest, RepliesWithoutAGameObjectStillCallBack) {
    // The game existed once and is gone: its balance handler must not reach a destroyed service.
    engine::SceneObject* object = rt().GetScene().CreateObject("Game");
    object->Add<Parlor::Game>();
    rt().GetScene().Destroy(object);
    // A frame is run after Destroy so that a destruction put off until the frame's end has also
    // taken place before the instance is checked.
    StepFrames(1);
    ASSERT_EQ(Parlor::Game::instance(), nullptr);
    // The reply carries a balance on purpose: without one, the way to the balance handler would
    // not be tried.
    Script(
        QM::GameNet::API_GAME_INFO,
        {{"code", 0}, {"data", {{"balances", {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 900}}}}}}});
    GameOutcome out;
    net->FetchGameInfo("GameLanternCat", Into(out));
    ASSERT_TRUE(Wait(out.calls));
    EXPECT_TRUE(out.success);
    EXPECT_EQ(out.code, "0");
}

TEST_F(GameNetTest, FailuresWithoutDataGiveTheCodeAndNoAdBlock) {
    struct Case {
        const char* name;
        bool online;
        const char* code;
        const char* msg;
    };
    const Case cases[] = {
        {"no network", false, "-1", "NotReachable"},
        {"unknown game", true, "404", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Delegate and network belong to the whole test, so each case clears the record and sets
        // the reachability anew; otherwise the first case would leave the second one offline.
        delegate->ads.clear();
        rt().GetNetwork().Set(c.online ? engine::Reachability::LocalNetwork
                                       : engine::Reachability::NotReachable);
        GameOutcome out;
        net->FetchGameInfo("GameNoSuchGame", Into(out));
        ASSERT_TRUE(Wait(out.calls));
        EXPECT_EQ(out.calls, 1);
        EXPECT_FALSE(out.success);
        EXPECT_EQ(out.code, c.code);
        // A null `msg` means the text is not checked. The guard is needed because comparing a
        // std::string with a null char pointer is undefined.
        if (c.msg) {
            EXPECT_EQ(out.msg, c.msg);
        }
        EXPECT_FALSE(out.data);
        // The ads hook is called on failures too, once per fetch and with a null block, even when
        // there was no network.
        EXPECT_THAT(delegate->ads, ElementsAre(std::pair<bool, std::string>{false, "GameNoSuchGame"}));
    }
}

TEST_F(GameNetTest, WithoutADelegateTheRequestSaysSoAndStillGoesOut) {
    net->gameDelegate = nullptr;
    GameOutcome out;
    net->FetchGameInfo("GameLanternCat", Into(out));
    ASSERT_TRUE(Wait(out.calls));
    EXPECT_TRUE(log().Contains("请先设置 GameNet.gameDelegate"));
    EXPECT_TRUE(out.success);
    const nlohmann::json sent = nlohmann::json::parse(Seen(0));
    // Without a delegate the count falls back to 0, where the fake would have given 2. The channel
    // below still arrives, as it comes from the Java side and not from the delegate.
    EXPECT_EQ(sent["cachedVideo"], 0);
    EXPECT_EQ(sent["bizAction"]["channel"], "huawei");
}

// ---- custom bubble games ----

class CustomBubbleTest : public GameNetTest {
  protected:
    CustomBubbleTest() {
        // The base constructor has already run its Cleanup and coin reset, so these listeners
        // survive it and `coins` and `money` start empty. They are bound to `this`; the Cleanup in
        // TearDown removes them before the object goes.
        QM::EventDispatcher::AddEventListener(
            QM::QMEventConst::EVENT_BALANCE_COIN_CHANGED,
            QM::EventCallback<float>::OfAddress(this, &CustomBubbleTest::OnCoins));
        QM::EventDispatcher::AddEventListener(
            QM::QMEventConst::EVENT_BALANCE_MOMEY_CHANGED,
            QM::EventCallback<float>::OfAddress(this, &CustomBubbleTest::OnMoney));
        // Takes the place of a game's balance handler, so `pushes` shows whether a reply's
        // balances were handed on.
        QM::BalanceSink::SetSink([this](const QM::BalanceSink::Balances&) { ++pushes; });
    }
    void OnCoins(float v) { coins.push_back(v); }
    void OnMoney(float v) { money.push_back(v); }
    // The parameters of each analytics event of that name the Java side received, as a JSON text.
    std::vector<std::string> Tracked(std::string_view name) const {
        std::vector<std::string> out;
        for (const auto& e : java->Events(name)) out.push_back(e.paramsText);
        return out;
    }

    std::vector<float> coins, money;
    int pushes = 0;
};

TEST_F(CustomBubbleTest, CoinAwardsAreCreditedOneByOneAndHandedBackAsMoney) {
    QM::QMGlobalData::coinAmount(1000);
    // Setting the starting coins above raised both events itself, so the lists are emptied to hold
    // just what the claim causes.
    coins.clear();
    money.clear();
    Script(QM::GameNet::API_GAME_REWARD,
           {{"code", 0},
            {"data",
             {{"awards",
               {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 3000}},
                {{"awardType", 3}, {"currency", "YUANBAO"}, {"amount", 7}},
                {{"awardType", 0}, {"currency", "GOLD"}, {"amount", 2000}}}},
              {"balances", {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 6000}}}}}}});
    int calls = 0;
    bool success = false;
    std::shared_ptr<std::vector<QM::GameAward>> awards;
    QM::GameNetCategory::FetchCustomGameAward(*net, "Sign",
                                              [&](bool ok, const std::optional<std::string>&,
                                                  const std::optional<std::string>&,
                                                  std::shared_ptr<std::vector<QM::GameAward>> list) {
                                                  ++calls;
                                                  success = ok;
                                                  awards = std::move(list);
                                              });
    ASSERT_TRUE(Wait(calls));

    // The caller names the game "Sign"; the client puts "GameBubble__" in front before sending.
    EXPECT_EQ(nlohmann::json::parse(LastBody())["gameCode"], "GameBubble__Sign");
    EXPECT_TRUE(success);
    EXPECT_FLOAT_EQ(QM::QMGlobalData::coinAmount(), 6000);
    // One event per coin award: 1000 + 3000 = 4000, then 4000 + 2000 = 6000. The YUANBAO award
    // between them adds no coins and raises no event.
    EXPECT_THAT(coins, ElementsAre(4000.0f, 6000.0f));
    EXPECT_THAT(money, ElementsAre(0.4f, 0.6f));
    ASSERT_TRUE(awards);
    ASSERT_EQ(awards->size(), 3u);
    // Coin awards come back as type 8 with the amount divided by 10000: 3000 becomes 0.3 and 2000
    // becomes 0.2. The type 3 award keeps type and amount, and the list keeps its order.
    EXPECT_EQ((*awards)[0].awardType, 8);
    EXPECT_FLOAT_EQ((*awards)[0].amount, 0.3f);
    EXPECT_EQ((*awards)[1].awardType, 3);
    EXPECT_FLOAT_EQ((*awards)[1].amount, 7);
    EXPECT_EQ((*awards)[2].awardType, 8);
    EXPECT_FLOAT_EQ((*awards)[2].amount, 0.2f);
    // One request event and one success event for the whole claim, although two coin awards were
    // credited.
    EXPECT_EQ(Tracked("addcoin_request"), std::vector<std::string>{R"({"gamecode":"GameBubble__Sign"})"});
    EXPECT_EQ(Tracked("addcoin_success"), std::vector<std::string>{R"({"gamecode":"GameBubble__Sign"})"});
    // Neither the balance table nor the ads hook hears of it.
    EXPECT_EQ(pushes, 0);
    EXPECT_TRUE(delegate->ads.empty());
}

TEST_F(CustomBubbleTest, AFailedClaimCreditsNothingAndTracksTheReason) {
    struct Case {
        const char* name;
        bool online;
        // A JSON null means that no reply is queued, as in the offline case, where the request
        // does not reach the server.
        nlohmann::json reply;
        const char* code;
        const char* reason;
        bool hasAwards;
    };
    const Case cases[] = {
        {"server refusal with data",
         true,
         {{"code", 1001},
          {"msg", "今日已达上限"},
          {"data", {{"awards", {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 3000}}}}}}},
         "1001",
         "今日已达上限",
         true},
        {"no network", false, nullptr, "-1", "NotReachable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().Clear();
        coins.clear();
        rt().GetNetwork().Set(c.online ? engine::Reachability::LocalNetwork
                                       : engine::Reachability::NotReachable);
        if (!c.reply.is_null()) Script(QM::GameNet::API_GAME_REWARD, c.reply);
        int calls = 0;
        // Starts as true so that the false expected below must have been written by the callback.
        bool success = true;
        std::optional<std::string> code;
        std::shared_ptr<std::vector<QM::GameAward>> awards;
        QM::GameNetCategory::FetchCustomGameAward(*net, "Sign",
                                                  [&](bool ok, const std::optional<std::string>& replyCode,
                                                      const std::optional<std::string>&,
                                                      std::shared_ptr<std::vector<QM::GameAward>> list) {
                                                      ++calls;
                                                      success = ok;
                                                      code = replyCode;
                                                      awards = std::move(list);
                                                  });
        ASSERT_TRUE(Wait(calls));
        EXPECT_FALSE(success);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(coins.empty());
        EXPECT_FLOAT_EQ(QM::QMGlobalData::coinAmount(), 0);
        // A refusal still hands over the awards of its data, uncredited; with no network there is
        // no reply and the pointer is null.
        EXPECT_EQ(awards != nullptr, c.hasAwards);
        if (awards && !awards->empty()) {
            EXPECT_EQ((*awards)[0].awardType, 0); // not rewritten
        }
        // An assertion rather than an expectation, since back() on an empty vector is undefined.
        // Events of the earlier case are still in the list, so the last one is the one that
        // belongs to this case.
        ASSERT_FALSE(Tracked("addcoin_fail").empty());
        EXPECT_EQ(Tracked("addcoin_fail").back(),
                  R"({"gamecode":"GameBubble__Sign","reason":")" + std::string(c.reason) + R"("})");
        EXPECT_TRUE(Tracked("addcoin_success").empty());
    }
}

TEST_F(CustomBubbleTest, StartReadsTheGamesOwnMemberAsABubbleRecord) {
    struct Case {
        const char* name;
        nlohmann::json extensions;
        bool hasRecord;
    };
    // The record is looked up under the full code "GameBubble__Sign". A member of another game, or
    // `extensions` being null, gives no record, but the fetch still counts as a success with code
    // "0".
    const Case cases[] = {
        {"member present",
         {{"GameBubble__Sign", {{"envelope", true}, {"dailyEnvelope", 2}, {"dailyEnvelopeMax", 5}}}},
         true},
        {"other member only", {{"GameBubble__Other", {{"envelope", true}}}}, false},
        {"no extensions", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(QM::GameNet::API_GAME_INFO, {{"code", 0}, {"data", {{"extensions", c.extensions}}}});
        int calls = 0;
        bool success = false;
        std::optional<std::string> code;
        std::shared_ptr<QM::GameRedBubble> record;
        QM::GameNetCategory::FetchCustomGameInfo(*net, "Sign",
                                                 [&](bool ok, const std::optional<std::string>& replyCode,
                                                     const std::optional<std::string>&,
                                                     std::shared_ptr<QM::GameRedBubble> bubble) {
                                                     ++calls;
                                                     success = ok;
                                                     code = replyCode;
                                                     record = std::move(bubble);
                                                 });
        ASSERT_TRUE(Wait(calls));
        EXPECT_EQ(nlohmann::json::parse(LastBody())["gameCode"], "GameBubble__Sign");
        EXPECT_TRUE(success);
        EXPECT_EQ(code, "0");
        // Asserted so that a case with the wrong presence stops here; the fields below are read
        // just when there is a record.
        ASSERT_EQ(record != nullptr, c.hasRecord);
        if (record) {
            EXPECT_TRUE(record->envelope);
            EXPECT_EQ(record->dailyEnvelope, 2);
            EXPECT_EQ(record->dailyEnvelopeMax, 5);
        }
    }
    EXPECT_TRUE(log().Contains("GameBubble__Sign"));
}

TEST(QMGlobalDataTest, CoinSetterDerivesMoneyAndRaisesCoinThenMoneyEvents) {
    // This test has no fixture, so it drops leftover listeners itself before it starts and again
    // at the end.
    QM::EventDispatcher::Cleanup();
    std::vector<std::string> heard;
    QM::EventDispatcher::AddEventListener(
        QM::QMEventConst::EVENT_BALANCE_COIN_CHANGED, QM::EventCallback<float>::Bind(nullptr, [&](float v) {
            heard.push_back("coins " + std::to_string(v));
            // Money is already derived when the coin event runs.
            heard.push_back("money then " + std::to_string(QM::QMGlobalData::moneyAmount));
        }));
    QM::EventDispatcher::AddEventListener(QM::QMEventConst::EVENT_BALANCE_MOMEY_CHANGED,
                                          QM::EventCallback<float>::Bind(nullptr, [&](float v) {
                                              heard.push_back("money " + std::to_string(v));
                                          }));
    // 12345 / 10000 = 1.2345. The setter stores the money first, then raises the coin event, then
    // the money event, which gives three entries in `heard`: coins, the money read inside the coin
    // handler, money.
    QM::QMGlobalData::coinAmount(12345);
    EXPECT_FLOAT_EQ(QM::QMGlobalData::moneyAmount, 1.2345f);
    EXPECT_THAT(heard,
                ElementsAre("coins " + std::to_string(12345.0f), "money then " + std::to_string(1.2345f),
                            "money " + std::to_string(1.2345f)));
    // Writing the money directly raises nothing.
    heard.clear();
    QM::QMGlobalData::moneyAmount = 3;
    EXPECT_TRUE(heard.empty());
    QM::EventDispatcher::Cleanup();
    // Comes after Cleanup, because the listeners hold references to `heard` and would add to it.
    // Setting the coins to 0 also derives the money again, which replaces the 3 written above.
    QM::QMGlobalData::coinAmount(0);
}

} // namespace
