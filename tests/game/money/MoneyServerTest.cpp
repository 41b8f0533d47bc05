/*
 * Sets up and clears away the state shared by the reward tests: server address, login token,
 * registry and message watches. The constructor points the client at the local server and serves
 * an empty game table, which a test then replaces through UseGames. Replies queued by Script and
 * bodies read by Sent pass through the same cipher values from QMConfig, so both work on plain
 * JSON. Watch handlers write into the fixture itself, so TearDown has to unhook them.
 */
#include "MoneyServerTest.h"

#include "devserver/GameTable.h"
#include "framework/messages/MessageDispacher.h"
#include "game/money/MoneySystem.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/crypto/AESUtil.h"
#include "support/GameNetStub.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

namespace money_test {

int ScriptedRandom::Range(int min, int maxExclusive) {
    asked.emplace_back(min, maxExclusive);
    if (ints.empty()) return min;
    int v = ints.front();
    ints.pop_front();
    return v;
}

float ScriptedRandom::Range(float min, float) {
    ++floatDraws;
    if (floats.empty()) return min;
    float v = floats.front();
    floats.pop_front();
    return v;
}

MoneyServerTest::MoneyServerTest() {
    QM::QMConfig::OverrideServerUrls(server.BaseUrl());
    QM::OxaNet::token = server.IssueToken();
    MoneySystem::MoneySystem::instance().Clear();
    net = rt().GetScene().CreateObject("Net")->Add<QM::GameNet>();
    net->gameDelegate = std::make_shared<testing_support::GameNetStub>();
    UseGames(nlohmann::json::object());
}

void MoneyServerTest::TearDown() {
    MoneySystem::MoneySystem::instance().Clear();
    // Each handler captures `this`; one left on the process-wide dispatcher would write into a
    // destroyed fixture at the next message.
    for (const auto& [id, handle] : watches) MessageDispacher::Instance().RemoveNotification(id, handle);
    watches.clear();
    QM::OxaNet::token.clear();
    QM::QMConfig::ResetForTests();
    RuntimeFixture::TearDown();
}

void MoneyServerTest::UseGames(const nlohmann::json& table) {
    const nlohmann::json doc = {
        {"version", "money-test"},
        {"balances",
         {{{"awardType", 0}, {"currency", "GOLD"}, {"initial", 0}},
          {{"awardType", 3}, {"currency", "YUANBAO"}, {"initial", 0}}}},
        {"games", table},
    };
    std::string error;
    std::optional<devserver::GameTable> parsed = devserver::GameTable::Parse(doc.dump(), error);
    ASSERT_TRUE(parsed) << error;
    // Parsing comes first, so a bad table fails the test with the parser's message and leaves the
    // endpoints in place.
    games = devserver::GameEndpoints::Create(std::move(*parsed));
    games->Register(server.server());
}

void MoneyServerTest::Script(const std::string& path, const nlohmann::json& reply) {
    const auto config = QM::QMConfig::Instance();
    devserver::Reply r;
    r.body = QM::AESUtil::Encrypt(reply.dump(), config->PPPPP, config->VVVVV);
    server.QueueReply(path, r);
}

std::vector<nlohmann::json> MoneyServerTest::Sent(const std::string& path, const std::string& gameCode) {
    const auto config = QM::QMConfig::Instance();
    std::vector<nlohmann::json> out;
    for (const auto& request : server.Requests()) {
        if (request.Path() != path) continue;
        nlohmann::json body = nlohmann::json::parse(
            QM::AESUtil::Decrypt(request.body, config->PPPPP, config->VVVVV), nullptr, false);
        // Parsing is told not to throw: a body that is not JSON comes back as a discarded value,
        // fails is_object and is passed over.
        if (body.is_object() && body.value("gameCode", nlohmann::json()) == gameCode)
            out.push_back(std::move(body));
    }
    return out;
}

void MoneyServerTest::Watch(int id) {
    DelMessageHandle handle =
        DelMessageHandle::Bind(nullptr, [this, id](Notification& n) { seen[id].push_back(n); });
    MessageDispacher::Instance().AddNotification(id, handle);
    // The handle is kept because RemoveNotification needs the id together with the handle that was
    // added.
    watches.emplace_back(id, handle);
}

} // namespace money_test
