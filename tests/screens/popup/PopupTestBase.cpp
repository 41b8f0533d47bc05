/*
 * Brings up a running game around a pop-up test and takes it down afterwards. A test queues a
 * scripted reply, lets the game or Claim send the request that consumes it, and then reads the
 * result from the scene by path or from the calls recorded on the Java side. A reply therefore has
 * to be scripted before the action that asks for it. The token and the config are static state
 * shared by the whole process, so TearDown resets them and the next test starts clear of them.
 */
#include "screens/popup/PopupTestBase.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/rules/DataService.h"
#include "host/java_sim/SimulatedJavaSide.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/QMRequestMgr.h"
#include "sdk/net/account/BalanceInfo.h"
#include "sdk/net/crypto/AESUtil.h"
#include "sdk/net/game/GameServerRequestExtends.h"
#include "support/GameNetStub.h"

#include <gtest/gtest.h>

namespace popup_test {

namespace {

std::size_t CallsFor(const testing_support::JavaFixture* java, const char* method, std::string_view adId) {
    if (!java) return 0;
    std::size_t n = 0;
    // Matches on the first argument, compared as a Java string argument. Calls without arguments
    // are skipped before args[0] is read, and a null fixture counts as zero calls.
    for (const auto& call : java->Calls(host::java_sim::kAdClass, method))
        if (!call.args.empty() && call.args[0] == engine::java::Arg(std::string(adId))) ++n;
    return n;
}

} // namespace

void PopupTestBase::SetUp() {
    GameSceneFixture::SetUp();
    StartGame();
    QM::QMConfig::OverrideServerUrls(server.BaseUrl());
    QM::OxaNet::token = server.IssueToken();
    QM::GameNet* net = rt().GetScene().CreateObject("Net")->Add<QM::GameNet>();
    net->gameDelegate = std::make_shared<testing_support::GameNetStub>();
    java = std::make_unique<testing_support::JavaFixture>(rt(), nlohmann::json{{"ads", {{"load", "ok"}}}});
    Vel::Lumo::SdkMgr::Init();
    if (OpensMainScreen()) UIManager::Instance().OpenUI(EnumUI::MainPanel);
    StepFrames(1);
    // Comes after the frame, so whatever the start-up and the main screen recorded is dropped and
    // the counts of Tracks, AdShows and AdDismisses begin at zero for the test body.
    java->Sim().Recorder().Clear();
}

void PopupTestBase::TearDown() {
    // The Java fixture was built on this runtime, so it goes before the base class tears the scene
    // down.
    java.reset();
    QM::OxaNet::token.clear();
    QM::QMConfig::ResetForTests();
    GameSceneFixture::TearDown();
}

std::vector<QM::GameAward> PopupTestBase::Claim(const std::string& gameCode, const nlohmann::json& extends) {
    auto ext = std::make_shared<QM::GameServerRequestExtends>();
    if (extends.contains("cityId")) ext->cityId = extends["cityId"].get<std::string>();
    if (extends.contains("punchId")) ext->punchId = extends["punchId"].get<std::string>();
    bool done = false;
    std::vector<QM::GameAward> paid;
    QM::GameNet* net = QM::QMRequestMgr<QM::GameNet>::Instance.Get();
    if (!net) {
        ADD_FAILURE() << "no game client";
        return paid;
    }
    net->FetchGameAward(
        gameCode,
        [&](bool success, const std::optional<std::string>& code, const std::optional<std::string>& msg,
            std::shared_ptr<QM::GameData> data) {
            // Set before the outcome is looked at, so a failed claim also ends the wait below
            // instead of running into its time limit.
            done = true;
            // A success without data counts as a failure too, since there is no award list to
            // copy.
            if (success && data)
                paid = data->awards;
            else
                ADD_FAILURE() << "claim failed: " << code.value_or("-") << " " << msg.value_or("-");
        },
        ext);
    if (!RunUntilReal([&] { return done; })) ADD_FAILURE() << "the claim was not answered";
    return paid;
}

void PopupTestBase::ScriptPaid(const nlohmann::json& awards, double coinBalance) {
    const nlohmann::json reply = {
        {"code", 0},
        {"msg", "success"},
        {"data",
         {{"awards", awards},
          {"balances", {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", coinBalance}}}}}}};
    ScriptReply(reply);
}

void PopupTestBase::ScriptReply(const nlohmann::json& reply, std::shared_ptr<devserver::ReplyLatch> latch) {
    const auto config = QM::QMConfig::Instance();
    devserver::Reply r;
    // Encrypts with the two strings of the current config, so the reply has to be built while the
    // config the client will use is in force.
    r.body = QM::AESUtil::Encrypt(reply.dump(), config->PPPPP, config->VVVVV);
    r.latch = std::move(latch);
    server.QueueReply("/api/v1/game/finished", r);
}

void PopupTestBase::SetCoins(float coins) {
    auto& table = Parlor::Game::instance()->dataService()->BalanceInfoDictionary();
    // The entry under key 0 can be an empty pointer and is then created. An existing one is
    // changed in place, so code that already holds the object sees the new amount.
    auto& entry = table[0];
    if (!entry) entry = std::make_shared<QM::BalanceInfo>();
    entry->awardType = 0;
    entry->amount = coins;
}

std::string PopupTestBase::PopupPath(std::string_view relative) {
    return "Canvas/UIRoot/PopupLayer/" + std::string(relative);
}

engine::SceneObject* PopupTestBase::Find(std::string_view relative) {
    return rt().GetScene().Find(PopupPath(relative));
}

std::string PopupTestBase::TextOf(std::string_view relative) {
    engine::SceneObject* o = Find(relative);
    engine::Text* t = o ? o->Get<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
}

bool PopupTestBase::ActiveAt(std::string_view relative) {
    engine::SceneObject* o = Find(relative);
    // False also covers an object that does not exist; a test that needs it present but hidden has
    // to check Find as well.
    return o && o->ActiveSelf();
}

std::size_t PopupTestBase::Tracks(const std::string& key) const {
    return java ? java->Events(key).size() : 0;
}

std::size_t PopupTestBase::AdShows(std::string_view adId) const {
    return CallsFor(java.get(), "showMixtureView", adId);
}
std::size_t PopupTestBase::AdDismisses(std::string_view adId) const {
    return CallsFor(java.get(), "dismissMixtureView", adId);
}

nlohmann::json AwardJson(int awardType, double amount) {
    return {{"id", "a"}, {"awardType", awardType}, {"currency", "GOLD"}, {"amount", amount}};
}

QM::GameAward MakeAward(int awardType, float amount) {
    QM::GameAward a;
    a.awardType = awardType;
    a.currency = "GOLD";
    a.amount = amount;
    return a;
}

} // namespace popup_test
