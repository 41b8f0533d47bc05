// Per-user state across restarts: the state file, its atomic replacement and what happens to a bad one.
#include "devserver/Server.h"
#include "devserver/UserStateStore.h"
#include "support/LogCapture.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using devserver::Context;
using devserver::RecordedRequest;
using devserver::Reply;
using devserver::UserStateStore;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::ParseResponses;
using testing_support::SendRaw;
using testing_support::ServerFixture;

namespace {

// Each test works in a fresh directory of its own, so a file left by one test cannot be loaded by
// another and the directory listing can be compared exactly.
class StateFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "devserver-state-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so it needs the string's own
        // writable buffer, and dir can be taken from pattern only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "users.json";
    }
    void TearDown() override {
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a server opens it; earlier content is truncated.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // directory_iterator gives entries in no specified order, so the names are sorted before a
        // test compares them.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir, file;
};

// Adds the posted number to the caller's "coins".
void AddCoinEndpoint(devserver::Server& server) {
    // The old total is read and the new one written inside one UpdateState callback. A token
    // without state counts from 0, so posting 5 and then 7 gives 5 and 12.
    server.AddEndpoint({"POST", "/coins", [](const RecordedRequest& req, Context& ctx) {
                            ctx.UpdateState([&](nlohmann::json& s) {
                                s["coins"] = s.value("coins", 0) + std::stoi(req.body);
                            });
                            return Reply::Json({{"code", 0}, {"coins", ctx.State()["coins"]}});
                        }});
}

// Returns the new total, or -1 when there is no response or its status is not 200. The token goes
// out as the whole Authorization value, without a scheme in front.
int PostCoins(int port, const std::string& token, int amount) {
    std::string body = std::to_string(amount);
    auto ex = SendRaw(port,
                      "POST /coins HTTP/1.1\r\nHost: h\r\nAuthorization: " + token +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                      1);
    auto r = ParseResponses(ex.received);
    if (r.empty() || r[0].status != 200) return -1;
    return nlohmann::json::parse(r[0].body)["coins"].get<int>();
}

} // namespace

TEST_F(StateFileTest, TokenStateSurvivesARestart) {
    {
        // The inner scope destroys this server before the second one opens the same file, so what
        // the second one knows can only have come from disk.
        ServerFixture fx(ServerFixture::Bare(file));
        AddCoinEndpoint(fx.server());
        EXPECT_EQ(PostCoins(fx.Port(), "tok-1", 5), 5);
        EXPECT_EQ(PostCoins(fx.Port(), "tok-1", 7), 12);
        EXPECT_EQ(PostCoins(fx.Port(), "tok-2", 1), 1);
    }
    // Only the state file itself is left: the temporary files were renamed over it.
    EXPECT_THAT(Files(), ElementsAre("users.json"));

    ServerFixture again(ServerFixture::Bare(file));
    AddCoinEndpoint(again.server());
    // The state is read before tok-1 has sent anything to this server, so 12 (5 + 7) must come
    // from the loaded file.
    EXPECT_EQ(again.server().State("tok-1"), (nlohmann::json{{"coins", 12}}));
    EXPECT_EQ(again.server().States().Tokens(), (std::vector<std::string>{"tok-1", "tok-2"}));
    // Loaded state can still be changed: tok-2 had 1, and 2 more make 3.
    EXPECT_EQ(PostCoins(again.Port(), "tok-2", 2), 3);
    EXPECT_FALSE(again.HasMessage("corrupt"));
}

TEST_F(StateFileTest, ABadStateFileIsMovedAsideAndTheServerStartsEmpty) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"not JSON", "{\"users\": {\"tok\": "},
        {"empty file", ""},
        {"not an object", "[1, 2]"},
        {"users not an object", R"({"users": ["tok"]})"},
        {"no users", R"({"people": {}})"},
        {"a user that is not an object", R"({"users": {"tok": 5}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory, so the file moved aside by the previous case is removed
        // first. For the first case there is none, and fs::remove then just returns false.
        fs::remove(fs::path(file.string() + ".corrupt"));
        Write(c.content);
        ServerFixture fx(ServerFixture::Bare(file));
        ASSERT_TRUE(fx.server().Running());
        EXPECT_TRUE(fx.server().States().Tokens().empty());
        // The bad content must be kept byte for byte under the new name. It is moved and not
        // copied, so the original path stays free until the next save.
        EXPECT_EQ(Slurp(file.string() + ".corrupt"), c.content);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(fx.HasMessage("state file " + file.string() + " is corrupt"))
            << ::testing::PrintToString(fx.Messages());

        // The next change writes a good file again.
        EXPECT_TRUE(fx.server().UpdateState("tok", [](nlohmann::json& s) { s["fresh"] = true; }));
        // A separate store reads the file back, which checks what reached the disk and not what
        // the server holds in memory.
        UserStateStore reloaded;
        reloaded.Open(file);
        EXPECT_EQ(reloaded.Get("tok"), (nlohmann::json{{"fresh", true}}));
    }
}

TEST_F(StateFileTest, AMissingFileStartsEmptyAndAnUnwritableOneKeepsTheChangeInMemory) {
    testing_support::LogCapture engineLog;
    std::vector<std::string> log;
    UserStateStore store([&](const std::string& line) { log.push_back(line); });
    // A path that does not exist counts as having no state yet: nothing is loaded and nothing is
    // logged, even though its folder is missing too.
    store.Open(dir / "absent" / "users.json");
    EXPECT_TRUE(store.Tokens().empty());
    EXPECT_TRUE(log.empty());
    // The folder does not exist, so the save fails; the change is kept and the failure logged.
    EXPECT_FALSE(store.Update("tok", [](nlohmann::json& s) { s["n"] = 1; }));
    EXPECT_EQ(store.Get("tok"), (nlohmann::json{{"n", 1}}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("cannot save the state file"));
}

TEST_F(StateFileTest, AFailedChangeLeavesTheStateAsItWas) {
    UserStateStore store;
    store.Open(file);
    ASSERT_TRUE(store.Update("tok", [](nlohmann::json& s) { s["n"] = 1; }));
    // The bytes are kept so that the last check can show that none of the refused changes rewrote
    // the file.
    const std::string saved = Slurp(file);

    // The callback has already set n to 2 when it throws, yet 1 must remain: edits count only once
    // the callback has returned normally.
    EXPECT_THROW(store.Update("tok",
                              [](nlohmann::json& s) {
                                  s["n"] = 2;
                                  throw std::runtime_error("changed my mind");
                              }),
                 std::runtime_error);
    // A user's state must still be an object after the callback, so a number or null in its place
    // is refused.
    EXPECT_THROW(store.Update("tok", [](nlohmann::json& s) { s = 3; }), std::invalid_argument);
    // This token had no state before. Its refused first change must not leave an entry behind,
    // which the token list below confirms.
    EXPECT_THROW(store.Update("new", [](nlohmann::json& s) { s = nullptr; }), std::invalid_argument);
    EXPECT_EQ(store.Get("tok"), (nlohmann::json{{"n", 1}}));
    EXPECT_EQ(store.Tokens(), (std::vector<std::string>{"tok"}));
    EXPECT_EQ(Slurp(file), saved);
}
