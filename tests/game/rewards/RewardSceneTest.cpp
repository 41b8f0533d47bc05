/*
 * Builds the running game that reward tests act on and lets them read back what it did. Begin
 * starts the game, swaps the listed screens for a recorder, points the network client at the local
 * server and brings up the Java side, and OpenMain then opens the main screen. Replies scripted
 * with Script and request bodies read by Sent go through the same cipher settings, while Answered
 * and Settle run frames until the traffic is handled. The recorder's list and several SDK settings
 * are static, so SetUp and TearDown must clear them between tests.
 */
#include "game/rewards/RewardSceneTest.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/rewards/BubbleAwardObj.h"
#include "game/rules/DataService.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/crypto/AESUtil.h"
#include "support/GameNetStub.h"

namespace reward_test {

namespace {

// Stands in for every placeholder screen and records what it was opened with.
class RecordingPanel : public UIPanel {
    ENGINE_COMPONENT(RecordingPanel)
  public:
    // Static because the panels are built from templates and a test has no handle on them; one
    // list therefore holds the openings of all recorded screens, in order.
    static inline std::vector<Opening> opened;
    void OnLoadData(const ObjectArgs& args) override { opened.push_back({Owner().Name(), args}); }
};

} // namespace

void RewardSceneTest::SetUp() {
    GameSceneFixture::SetUp();
    RecordingPanel::opened.clear();
}

void RewardSceneTest::TearDown() {
    // Comes first so that no reply is still held on the latch while the rest is taken down.
    Release();
    RecordingPanel::opened.clear();
    engine::Random::SetSource(nullptr);
    java.reset();
    main = nullptr;
    QM::OxaNet::token.clear();
    QM::QMConfig::ResetForTests();
    GameSceneFixture::TearDown();
}

void RewardSceneTest::Begin(int leve, double showSeconds) {
    StartGame();
    // A copy, so the recorder registered below replaces these types for this test without changing
    // the global registry.
    registry = engine::ComponentRegistry::Global();
    // The placeholders and the screens that already have their own class: the tests read what each
    // was fed.
    for (const char* type :
         {"UIPanel", "Parlor::PopupPanel", "PopupShowPanel", "PopupCashShowPanel", "Parlor::TipsPanel"})
        registry.Register<RecordingPanel>(type, [](RecordingPanel& c, const engine::PropertyReader& p) {
            c.layerIndex = p.Int("layerIndex", c.layerIndex);
        });
    rt().GetResources().SetRegistry(registry);

    QM::QMConfig::OverrideServerUrls(server.BaseUrl());
    QM::OxaNet::token = server.IssueToken();
    QM::GameNet* net = rt().GetScene().CreateObject("Net")->Add<QM::GameNet>();
    net->gameDelegate = std::make_shared<testing_support::GameNetStub>();

    java = std::make_unique<testing_support::JavaFixture>(
        rt(), nlohmann::json{{"ads", {{"load", "ok"}, {"showSeconds", showSeconds}}}});
    Vel::Lumo::SdkMgr::Init();

    Player().leve = leve;
    // Drops whatever opened during start-up, so a test counts only openings after Begin.
    RecordingPanel::opened.clear();
}

// Returns null when the panel cannot be opened; the frame is stepped either way.
engine::SceneObject* RewardSceneTest::OpenMain() {
    UIPanel* panel = UIManager::Instance().OpenUI(EnumUI::MainPanel);
    main = panel ? panel->OwnerPtr() : nullptr;
    StepFrames(1);
    return main;
}

Parlor::PlayerData& RewardSceneTest::Player() {
    return *Parlor::Game::instance()->dataService()->playerData();
}

std::vector<Opening> RewardSceneTest::Opened(const std::string& name) const {
    std::vector<Opening> out;
    for (const Opening& o : RecordingPanel::opened)
        if (o.screen == name) out.push_back(o);
    return out;
}

void RewardSceneTest::ClearOpened() { RecordingPanel::opened.clear(); }

bool RewardSceneTest::Tracked(const std::string& key) {
    // The facade logs the key, and (once it forwards events) hands it to the Java side and the main
    // screen's field.
    if (log().Contains("埋点：" + key)) return true;
    if (java && !java->Events(key).empty()) return true;
    return Parlor::MainPanelBase::buriedPoint == key;
}

// Looks exactly two levels down and skips empty slots, so an index in the result is not a slot
// number: with bubbles in slots 0 and 2, element 1 is the one from slot 2.
std::vector<BubbleAwardObj*> RewardSceneTest::BubblesIn(engine::SceneObject* container) {
    std::vector<BubbleAwardObj*> out;
    if (!container) return out;
    for (engine::SceneObject* slot : container->Children())
        for (engine::SceneObject* child : slot->Children())
            if (auto* bubble = child->Get<BubbleAwardObj>(); bubble && !child->IsDestroyed())
                out.push_back(bubble);
    return out;
}

std::vector<BubbleAwardObj*> RewardSceneTest::MainBubbles() const {
    return BubblesIn(main ? main->Find("BubbleGrid") : nullptr);
}

void RewardSceneTest::Script(const std::string& path, const nlohmann::json& reply, bool held) {
    const auto config = QM::QMConfig::Instance();
    devserver::Reply r;
    r.body = QM::AESUtil::Encrypt(reply.dump(), config->PPPPP, config->VVVVV);
    if (held) {
        // Held replies share one latch, so a single Release lets all of them go.
        if (!latch_) latch_ = std::make_shared<devserver::ReplyLatch>();
        r.latch = latch_;
    }
    server.QueueReply(path, r);
}

void RewardSceneTest::Release() {
    if (latch_) latch_->Release();
    // Forgetting the opened latch makes the next held reply create a new one that really waits.
    latch_.reset();
}

std::vector<nlohmann::json> RewardSceneTest::Sent(const std::string& path,
                                                  const std::string& gameCode) const {
    const auto config = QM::QMConfig::Instance();
    std::vector<nlohmann::json> out;
    for (const auto& request : server.Requests()) {
        if (request.Path() != path) continue;
        // With exceptions off, a body that is not JSON parses to a discarded value, which the
        // object check below skips.
        nlohmann::json body = nlohmann::json::parse(
            QM::AESUtil::Decrypt(request.body, config->PPPPP, config->VVVVV), nullptr, false);
        if (body.is_object() && body.value("gameCode", nlohmann::json()) == gameCode)
            out.push_back(std::move(body));
    }
    return out;
}

bool RewardSceneTest::Settle() {
    if (!RunUntilReal([&] { return rt().Http().InFlight() == 0; })) return false;
    StepFrames(1);
    // The extra frame may itself send a follow-up request; then the result is false although the
    // first wait succeeded.
    return rt().Http().InFlight() == 0;
}

// The count covers every request the server has logged, on any path, not those since the last
// call: after one start and one finished request, n is 2.
bool RewardSceneTest::Answered(std::size_t n) {
    return RunUntilReal([&] { return server.Requests().size() >= n; }) && Settle();
}

nlohmann::json Award(int awardType, double amount) {
    return {{"id", "a"},
            {"awardType", awardType},
            {"currency", awardType == 3 ? "YUANBAO" : "GOLD"},
            {"amount", amount}};
}

// Inserts the value as it is, so a single award must already be wrapped in an array.
nlohmann::json Paid(const nlohmann::json& awards) {
    return {{"code", 0}, {"msg", "success"}, {"data", {{"awards", awards}}}};
}

} // namespace reward_test
