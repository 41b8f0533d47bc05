// The reward-game wire records: replies read leniently into the typed records (nulls keep defaults,
// unknown keys ignored, keys matched without regard to case, numbers into texts, the per-game keys that
// differ from their codes), requests written with every member and nulls, and the game-code table.
#include "sdk/net/GameCodeTable.h"
#include "sdk/net/RecordWriter.h"
#include "sdk/net/game/GameDailyTask.h"
#include "sdk/net/game/GameLuckyScratch.h"
#include "sdk/net/game/GameServerDynamicResponse.h"
#include "sdk/net/game/GameServerRequest.h"
#include "sdk/net/game/GameServerResponse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::json::Names;

// The record starts from its own defaults and ReadJson fills in what the text supplies, so a test
// can tell a default from a value that was read. Malformed JSON throws in nlohmann's parse, before
// the record is touched.
template <class R> R Parse(const char* text) {
    R reply;
    engine::json::ReadJson(nlohmann::json::parse(text), reply, Names::IgnoreCase);
    return reply;
}

// A check-in reply as the server may write it: nulls, a member this client does not know, keys in another
// case, numbers where the records hold texts, and the free-bubble part under its own key.
constexpr const char* kCheckInReply = R"({
  "code": 0, "msg": "ok", "error_code": null, "unknownTop": [1, 2],
  "data": {
    "versionId": 17, "totalLevel": null, "CurrentLevel": 4, "countdown": 30, "doubled": true,
    "actionJson": "{\"a\":1}",
    "ads": {"cache": null, "actual": {"video": true, "interstitial": false, "Natives": true, "extra": 1}},
    "awards": [{"awardType": 0, "currency": "GOLD", "amount": 1500.5, "day": 2, "id": 88, "hit": true,
                "isNew": null, "bonus": "x"}],
    "balances": [{"awardType": 0, "currency": "GOLD", "amount": 23000}, {"AWARDTYPE": 3, "amount": 12}],
    "afterEvents": [{"gameCode": "GameBubble", "ads": {"actual": {"video": true}},
                     "extensions": {"gameBubble": {"envelope": true, "dailyEnvelope": 1}}}],
    "extensions": {
      "gameLanternCat": {"scenics": [{"id": 1}], "cities": null,
                         "tickets": [{"level": 5, "num": "2", "maxTimes": 3, "remainTimes": null}]},
      "GAMEMONEYBOX": {"haveGold": 120, "haveYuanbao": "7", "taked": "0",
                       "award": [{"awardType": 3, "amount": 1.5}], "limit": {"goldLimit": 9000}},
      "gameBubble_free": {"envelope": true, "dailyEnvelope": 2, "dailyEnvelopeMax": 10,
                          "award": {"min": 1, "max": 3}, "type": "free", "rate": [0.5, 0.5]},
      "GameBubble__popUp": {"gap": 60},
      "GameTurnTable__new": {"awards": [{"id": 4, "currency": "YUANBAO", "amount": 2, "title": "x2"}],
                             "tiems": {"freeTotalTimes": 3}, "remainsTimes": 2},
      "GameTurnTable__cash": {"awards": {"awardType": 8, "amount": 0.3}, "cashAwards": [{"id": 1}],
                              "tickets": 5, "haveTickets": 2},
      "gameRoundTablePlay": {"roundTableItemList": [{"id": "c1", "type": 2, "count": 1}], "resetTimes": [0, 12],
                             "token": "t-1", "afterEventGameCodes": ["GameRoundTableGetFragment"],
                             "fragmentActivityInfo": {"id": 9, "fragmentItemList": [{"id": "c1", "reachCount": 5}]}},
      "GameTaskNewPlayer__task": null,
      "somethingNew": {"x": 1}
    }
  }
})";

// One large reply covers the reading rules together. The ASSERT lines guard what follows them:
// they end the test before a null part is dereferenced or a missing element indexed, while a
// failed EXPECT lets the remaining checks run.
TEST(GameRecordsTest, AFullReplyFillsTheTypedRecords) {
    auto reply = Parse<QM::GameServerResponse>(kCheckInReply);
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.msg, "ok");
    // The key is present but null, and the text stays empty; it does not become the word "null".
    EXPECT_EQ(reply.error_code, "");
    ASSERT_TRUE(reply.data);
    const QM::GameData& d = *reply.data;
    // The reply holds the number 17; the record's member is a text, so it reads as "17". The same
    // rule turns the award's id 88 into "88" further down.
    EXPECT_EQ(d.versionId, "17");
    EXPECT_EQ(d.totalLevel, 0);
    // Sent as "CurrentLevel", so this holds only because names are matched without regard to case.
    EXPECT_EQ(d.currentLevel, 4);
    EXPECT_EQ(d.countdown, 30);
    EXPECT_TRUE(d.doubled);
    // The value is a text that itself contains JSON. It is unescaped once and left as text, not
    // read into a structure.
    EXPECT_EQ(d.actionJson, R"({"a":1})");

    ASSERT_TRUE(d.ads);
    // cache was sent as null and expect was not sent at all; both end as an absent part, so a
    // reader cannot tell the two apart.
    EXPECT_FALSE(d.ads->cache);
    EXPECT_FALSE(d.ads->expect);
    ASSERT_TRUE(d.ads->actual);
    EXPECT_TRUE(d.ads->actual->video);
    EXPECT_FALSE(d.ads->actual->interstitial);
    EXPECT_TRUE(d.ads->actual->natives);

    ASSERT_EQ(d.awards.size(), 1u);
    const QM::GameAward& a = d.awards[0];
    EXPECT_EQ(a.awardType, 0);
    EXPECT_EQ(a.currency, "GOLD");
    EXPECT_FLOAT_EQ(a.amount, 1500.5f);
    EXPECT_EQ(a.day, 2);
    EXPECT_EQ(a.id, "88");
    EXPECT_TRUE(a.hit);
    // Null also leaves a flag at false. The unknown "bonus" beside it is skipped without upsetting
    // the rest of the award.
    EXPECT_FALSE(a.isNew);

    ASSERT_EQ(d.balances.size(), 2u);
    // Balances are held through pointers, whereas the awards above are held by value.
    EXPECT_FLOAT_EQ(d.balances[0]->amount, 23000);
    EXPECT_EQ(d.balances[1]->awardType, 3);
    EXPECT_EQ(d.balances[1]->currency, "");

    ASSERT_EQ(d.afterEvents.size(), 1u);
    EXPECT_EQ(d.afterEvents[0].gameCode, "GameBubble");
    ASSERT_TRUE(d.afterEvents[0].ads && d.afterEvents[0].ads->actual);
    EXPECT_TRUE(d.afterEvents[0].ads->actual->video);
    // An after-event carries its own extensions, separate from those of the reply: dailyEnvelope
    // is 1 here and 2 in the reply's free-bubble part.
    ASSERT_TRUE(d.afterEvents[0].extensions && d.afterEvents[0].extensions->gameBubble);
    EXPECT_EQ(d.afterEvents[0].extensions->gameBubble->dailyEnvelope, 1);

    ASSERT_TRUE(d.extensions);
    const QM::GameExtends& x = *d.extensions;
    ASSERT_TRUE(x.gameLanternCat);
    // scenics stays as raw JSON and is compared as a value, so spacing in the text does not
    // matter. A null sent for such a member, as with cities, stays a JSON null.
    EXPECT_EQ(x.gameLanternCat->scenics, nlohmann::json::parse(R"([{"id": 1}])"));
    EXPECT_TRUE(x.gameLanternCat->cities.is_null());
    ASSERT_EQ(x.gameLanternCat->tickets.size(), 1u);
    EXPECT_EQ(x.gameLanternCat->tickets[0].level, "5");
    EXPECT_EQ(x.gameLanternCat->tickets[0].maxTimes, "3");
    EXPECT_EQ(x.gameLanternCat->tickets[0].remainTimes, "");

    ASSERT_TRUE(x.gameMoneyBox);
    EXPECT_EQ(x.gameMoneyBox->haveGold, "120");
    EXPECT_EQ(x.gameMoneyBox->haveYuanbao, "7");
    EXPECT_EQ(x.gameMoneyBox->taked, "0");
    ASSERT_EQ(x.gameMoneyBox->award.size(), 1u);
    // This award is not a GameAward: its members are texts, so 3 and 1.5 arrive as "3" and "1.5",
    // while GameAward reads the same two keys as numbers.
    EXPECT_EQ(x.gameMoneyBox->award[0].awardType, "3");
    EXPECT_EQ(x.gameMoneyBox->award[0].amount, "1.5");
    ASSERT_TRUE(x.gameMoneyBox->limit);
    EXPECT_EQ(x.gameMoneyBox->limit->goldLimit, "9000");

    ASSERT_TRUE(x.gameBubble_free);
    EXPECT_TRUE(x.gameBubble_free->envelope);
    EXPECT_EQ(x.gameBubble_free->dailyEnvelopeMax, 10);
    // award is kept as raw JSON here, an object with min and max, although other parts use the
    // same key for lists or typed records.
    EXPECT_EQ(x.gameBubble_free->award["max"], 3);
    EXPECT_EQ(x.gameBubble_free->type, "free");
    EXPECT_EQ(x.gameBubble_free->rate.size(), 2u);
    EXPECT_FALSE(x.gameBubble) << "the free bubble's key must not fill the plain bubble";

    EXPECT_EQ(x.GameBubble__popUp["gap"], 60);

    ASSERT_TRUE(x.GameTurnTable__new);
    ASSERT_EQ(x.GameTurnTable__new->awards.size(), 1u);
    // The items of this wheel have a numeric id, unlike GameAward, where id is a text.
    EXPECT_EQ(x.GameTurnTable__new->awards[0].id, 4);
    EXPECT_EQ(x.GameTurnTable__new->awards[0].currency, "YUANBAO");
    EXPECT_EQ(x.GameTurnTable__new->awards[0].title, "x2");
    // The member is spelled "tiems", as is the key in the reply. Names have to agree apart from
    // case, so correcting the spelling on one side would leave this part null.
    ASSERT_TRUE(x.GameTurnTable__new->tiems);
    EXPECT_EQ(x.GameTurnTable__new->tiems->freeTotalTimes, "3");
    EXPECT_EQ(x.GameTurnTable__new->remainsTimes, 2);
    EXPECT_FALSE(x.gameTurnTable) << "the new wheel's key must not fill the old wheel";

    // In this part "awards" is a single object, read into one record, while the new wheel's
    // "awards" is a list. The two shapes cannot share a type.
    ASSERT_TRUE(x.GameTurnTable__cash && x.GameTurnTable__cash->awards);
    EXPECT_EQ(x.GameTurnTable__cash->awards->awardType, 8);
    EXPECT_EQ(x.GameTurnTable__cash->cashAwards.size(), 1u);
    EXPECT_EQ(x.GameTurnTable__cash->tickets, 5);
    EXPECT_EQ(x.GameTurnTable__cash->haveTickets, 2);

    ASSERT_TRUE(x.gameRoundTablePlay);
    const QM::GameRoundTablePlay& wheel = *x.gameRoundTablePlay;
    ASSERT_EQ(wheel.roundTableItemList.size(), 1u);
    EXPECT_EQ(wheel.roundTableItemList[0].type, 2);
    EXPECT_FLOAT_EQ(wheel.roundTableItemList[0].count, 1);
    EXPECT_EQ(wheel.resetTimes, (std::vector<int>{0, 12}));
    EXPECT_EQ(wheel.token, "t-1");
    EXPECT_EQ(wheel.afterEventGameCodes, (std::vector<std::string>{"GameRoundTableGetFragment"}));
    ASSERT_TRUE(wheel.fragmentActivityInfo);
    EXPECT_EQ(wheel.fragmentActivityInfo->id, "9");
    ASSERT_EQ(wheel.fragmentActivityInfo->fragmentItemList.size(), 1u);
    EXPECT_EQ(wheel.fragmentActivityInfo->fragmentItemList[0].reachCount, 5);
    EXPECT_FALSE(wheel.awardCell);

    // Parts the reply lacks stay null, for the readers to test.
    EXPECT_FALSE(x.gameRedEnvelope);
    EXPECT_FALSE(x.gameRoundTableGetFragment);
    EXPECT_FALSE(x.gameRegister);
    // The first of these was sent as null and the second is missing; both read as a JSON null. A
    // text member such as gameOpenbox is empty instead, so the test for absence depends on the
    // member's kind.
    EXPECT_TRUE(x.GameTaskNewPlayer__task.is_null());
    EXPECT_TRUE(x.GameBubble__timing.is_null());
    EXPECT_EQ(x.gameOpenbox, "");
}

TEST(GameRecordsTest, KeysSpelledLikeTheirCodesFillOnlyTheirMembers) {
    // "GameBubble__free" (the code) is not the free bubble's key; the double-underscore members are.
    auto reply = Parse<QM::GameServerResponse>(R"({"code": 0, "data": {"extensions": {
        "GameBubble__free": {"envelope": true},
        "GameBubble__timing": {"period": 5},
        "GameTaskNewPlayer__task": [{"id": "t1"}]}}})");
    ASSERT_TRUE(reply.data && reply.data->extensions);
    const QM::GameExtends& x = *reply.data->extensions;
    // Ignoring case does not bridge "GameBubble__free" and "gameBubble_free", because the
    // underscores differ. The key counts as unknown and is dropped without an error.
    EXPECT_FALSE(x.gameBubble_free);
    EXPECT_FALSE(x.gameBubble);
    EXPECT_EQ(x.GameBubble__timing["period"], 5);
    EXPECT_EQ(x.GameTaskNewPlayer__task[0]["id"], "t1");
}

TEST(GameRecordsTest, EmptyOrNullPartsKeepTheirDefaults) {
    // A missing data part and a null one must behave alike, so that a caller can test the pointer
    // once for both.
    const char* cases[] = {R"({"code": 7, "msg": "limit"})", R"({"code": 7, "msg": "limit", "data": null})"};
    for (const char* text : cases) {
        auto reply = Parse<QM::GameServerResponse>(text);
        EXPECT_EQ(reply.code, 7) << text;
        EXPECT_EQ(reply.msg, "limit") << text;
        EXPECT_FALSE(reply.data) << text;
    }
    // This reply has no code or msg either. The data object is created because it was sent, an
    // empty list stays empty, and the null or missing parts stay null.
    auto noExtensions = Parse<QM::GameServerResponse>(R"({"data": {"awards": [], "extensions": null}})");
    ASSERT_TRUE(noExtensions.data);
    EXPECT_TRUE(noExtensions.data->awards.empty());
    EXPECT_FALSE(noExtensions.data->extensions);
    EXPECT_FALSE(noExtensions.data->ads);
}

TEST(GameRecordsTest, AWrongShapeNamesItsPlace) {
    try {
        // Reading is lenient about numbers and texts, but not about structure: an object where a
        // number belongs throws instead of leaving the default.
        Parse<QM::GameServerResponse>(R"({"data": {"awards": [{"amount": {"x": 1}}]}})");
        FAIL() << "an object in a number member must not read";
    } catch (const engine::json::FieldError& e) {
        // The path names the outer keys and a zero-based index. Looking for it inside the message
        // leaves the rest of the wording free to change.
        EXPECT_NE(std::string(e.what()).find("data.awards[0].amount"), std::string::npos) << e.what();
    }
}

TEST(GameRecordsTest, TheDynamicReplyKeepsExtensionsAsSent) {
    auto reply = Parse<QM::GameServerDynamicResponse>(R"({"code": 0, "data": {
        "playCountdown": 45, "awards": [{"awardType": 0, "amount": 300}],
        "extensions": {"GameBubble__cd1": {"dailyEnvelope": 3, "dailyEnvelopeMax": 8}}}})");
    ASSERT_TRUE(reply.data);
    EXPECT_EQ(reply.data->playCountdown, 45);
    ASSERT_EQ(reply.data->awards.size(), 1u);
    EXPECT_FLOAT_EQ(reply.data->awards[0].amount, 300);
    // A code such as GameBubble__cd1 has no typed member, and ExtensionKey gives an empty text for
    // it, so its part can be reached only by the exact key in the raw JSON.
    EXPECT_EQ(reply.data->extensions["GameBubble__cd1"]["dailyEnvelopeMax"], 8);
}

TEST(GameRecordsTest, TheDailyTaskListReads) {
    auto reply = Parse<QM::GameDailyTask>(R"({"code": 0, "data": [
        {"title": "看视频", "bizType": "video", "gameCode": "GameDailyVideo", "levelMax": 5, "reachGoal": 3,
         "dayStatus": 1, "preAwardId": 901, "award": {"id": "a1", "awardType": 0, "currency": "GOLD", "amount": 500}},
        {"title": "签到", "award": null}]})");
    // Here data is the list itself, not an object that holds one. The second entry shows that a
    // sparse task still reads, with a null award.
    ASSERT_EQ(reply.data.size(), 2u);
    const QM::GameDailyTaskData& t = reply.data[0];
    EXPECT_EQ(t.gameCode, "GameDailyVideo");
    // levelMax and preAwardId are texts fed from numbers, while reachGoal and dayStatus stay
    // numbers, so the members of one task are not compared alike.
    EXPECT_EQ(t.levelMax, "5");
    EXPECT_EQ(t.reachGoal, 3);
    EXPECT_EQ(t.dayStatus, 1);
    EXPECT_EQ(t.preAwardId, "901");
    ASSERT_TRUE(t.award);
    EXPECT_FLOAT_EQ(t.award->amount, 500);
    EXPECT_FALSE(reply.data[1].award);
}

// The device part shared by the request tests. country_code_client and three of the flags are left
// unset on purpose of kDeviceJson below, which shows them as null and false; the two have to be
// changed together.
std::shared_ptr<QM::GameServerBiz> Device() {
    auto biz = std::make_shared<QM::GameServerBiz>();
    biz->productversionname = "1.0.3";
    biz->productversioncode = "103";
    biz->channel = "huawei";
    biz->white_list = "aid";
    biz->is_vpn = true;
    return biz;
}

constexpr const char* kDeviceJson = R"("bizAction":{"productversionname":"1.0.3","productversioncode":"103",)"
                                    R"("channel":"huawei","country_code_client":null,"white_list":"aid",)"
                                    R"("is_root":false,"is_agency":false,"is_debug":false,"is_vpn":true})";

// The output is compared as text, so member order counts as well as content. The order is the
// record's own and not that of the assignments: random is set first and written last. Unset texts
// are written as null and unset numbers as 0, which is why scenic is 0 among the nulls.
TEST(GameRecordsTest, ACheckInClaimWritesEveryExtensionField) {
    QM::GameServerRequest request;
    request.random = "4711";
    request.gameCode = "GameLanternCat";
    request.cachedInterstitial = 1;
    request.cachedVideo = 2;
    request.bizAction = Device();
    request.extensions = std::make_shared<QM::GameServerRequestExtends>();
    request.extensions->cityId = "2";
    request.extensions->punchId = "3";
    const std::string expected =
        std::string(
            R"({"gameCode":"GameLanternCat","cachedInterstitial":1,"cachedVideo":2,"cachedNative":0,)") +
        kDeviceJson +
        R"(,"extensions":{"ticket":null,"appName":null,"rewardId":null,"eventName":null,"activityId":null,)"
        R"("gameRoundTableToken":null,"bizCode":null,"supportActivitys":null,"preAwardId":null,"step":null,)"
        R"("level":null,"addGold":null,"addYuanbao":null,"doubleAward":null,"punchId":"3","scenicId":null,)"
        R"("answerId":null,"scenic":0,"cityId":"2","eventId":null,"day":null},"stat":null,"random":"4711"})";
    EXPECT_EQ(QM::JsonOut::Text(request), expected);
}

// A request without a game code still writes the key, as null. The supported activities travel as
// one comma-separated text, not as a JSON list.
TEST(GameRecordsTest, TheDailyTaskRequestHasNoGameCode) {
    QM::GameServerRequest request;
    request.random = "12";
    request.bizAction = Device();
    request.extensions = std::make_shared<QM::GameServerRequestExtends>();
    request.extensions->bizCode = "dailyTask";
    request.extensions->supportActivitys = "GameDailyVideo,GameDailyMerge";
    const std::string expected =
        std::string(R"({"gameCode":null,"cachedInterstitial":0,"cachedVideo":0,"cachedNative":0,)") +
        kDeviceJson +
        R"(,"extensions":{"ticket":null,"appName":null,"rewardId":null,"eventName":null,"activityId":null,)"
        R"("gameRoundTableToken":null,"bizCode":"dailyTask","supportActivitys":"GameDailyVideo,GameDailyMerge",)"
        R"("preAwardId":null,"step":null,"level":null,"addGold":null,"addYuanbao":null,"doubleAward":null,)"
        R"("punchId":null,"scenicId":null,"answerId":null,"scenic":0,"cityId":null,"eventId":null,"day":null},)"
        R"("stat":null,"random":"12"})";
    EXPECT_EQ(QM::JsonOut::Text(request), expected);
}

TEST(GameRecordsTest, AnAdEventWritesStatAndNullExtensions) {
    QM::GameServerRequest request;
    request.random = "5";
    request.gameCode = "GameBubble";
    // An unset part is written as a single null, as bizAction and extensions are here, while a
    // part that exists writes all its members: interstitial appears as 0 although it was never
    // set.
    request.stat = std::make_shared<QM::GameServerAdStat>();
    request.stat->video = 1;
    request.stat->statType = 1;
    EXPECT_EQ(
        QM::JsonOut::Text(request),
        R"({"gameCode":"GameBubble","cachedInterstitial":0,"cachedVideo":0,"cachedNative":0,)"
        R"("bizAction":null,"extensions":null,"stat":{"video":1,"interstitial":0,"statType":1},"random":"5"})");
}

TEST(GameRecordsTest, TheScratchAmountFollowsTheHit) {
    auto award = [](bool hit, float amount) {
        auto a = std::make_shared<QM::GameAward>();
        a->hit = hit;
        a->amount = amount;
        return a;
    };
    // A main part that hits gives its own amount. Otherwise the ext part's amount counts, even if
    // that part has not hit: with no main, a missed ext of 2 still gives 2. With no ext either,
    // the result is 0. The amounts differ, so the result shows which part it came from.
    const struct {
        std::shared_ptr<QM::GameAward> main, ext;
        float expected;
    } cases[] = {
        {award(true, 5), award(false, 2), 5},
        {award(false, 5), award(true, 2), 2},
        {nullptr, award(false, 2), 2},
        {award(false, 5), nullptr, 0},
    };
    for (const auto& c : cases) {
        QM::GameLuckyScratch scratch{c.main, c.ext};
        EXPECT_FLOAT_EQ(scratch.GetAllAmount(), c.expected);
    }
}

TEST(GameRecordsTest, ExtensionKeysDifferFromSomeCodes) {
    // The key cannot be worked out from the code by changing case: GameSignin maps to "gameSingin"
    // and GameEvents to "gameCustom". Codes without a typed member give an empty text, which
    // callers must handle before looking anything up.
    const struct {
        const char* code;
        const char* key;
    } cases[] = {
        {"GameBubble__free", "gameBubble_free"},
        {"GameBubble", "gameBubble"},
        {"GameSignin", "gameSingin"},
        {"GameEvents", "gameCustom"},
        {"GameMoneyBox", "gameMoneyBox"},
        {"GameLanternCat", "gameLanternCat"},
        {"GameTurnTable__new", "GameTurnTable__new"},
        {"GameBubble__timing", "GameBubble__timing"},
        {"GameBubble__popUp", "GameBubble__popUp"},
        {"GameOtherConfig", ""},
        {"GameBubble__cd1", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QM::GameCodeTable::ExtensionKey(c.code), c.key) << c.code;
}

TEST(GameRecordsTest, TheCodeTableKnowsOperationsAndCustomBubbles) {
    using T = QM::GameCodeTable;
    // Operations are bit flags joined with "|". The "GameBubble__" prefix alone does not make a
    // custom bubble: the bare prefix is none, and neither are the free and timing codes, which
    // have operations of their own. GameBubble__cd1 is custom and gets the same operations as the
    // plain GameBubble.
    const struct {
        const char* code;
        int operations; // 0: not requested
        bool custom;
    } cases[] = {
        {"GameLanternCat", T::Start | T::Finished, false},
        {"GameRoundTablePlay", T::Start | T::Finished | T::Doubled | T::Stat, false},
        {"GameBubble__free", T::Finished, false},
        {"GameBubble__timing", T::Start | T::Finished, false},
        {"GameBubble__cd1", T::Start | T::Finished | T::Stat, true},
        {"GameBubble__", 0, false},
        {"GameBubble", T::Start | T::Finished | T::Stat, false},
        {"GameSignin", 0, false},
        {"GameEvents", 0, false},
    };
    for (const auto& c : cases) {
        const T::Entry* e = T::Find(c.code);
        // A code that is not found counts as 0. GameSignin and GameEvents give 0 here although
        // ExtensionKey knows them, so having a key does not mean that a code is requested.
        EXPECT_EQ(e ? e->operations : 0, c.operations) << c.code;
        EXPECT_EQ(T::IsCustomBubble(c.code), c.custom) << c.code;
    }
    // Custom codes must stay out of the requested list. Find still returns operations for
    // GameBubble__cd1, so code that walks Requested() does not meet everything Find can answer.
    for (const T::Entry& e : T::Requested()) EXPECT_FALSE(T::IsCustomBubble(e.gameCode)) << e.gameCode;
}

} // namespace
