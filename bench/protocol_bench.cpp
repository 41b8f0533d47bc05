// The game-reward protocol: building, serialising, signing and enciphering a check-in request; deciphering
// and parsing a 4 KiB game reply; each beside the bare OpenSSL AES over the same bytes, the request also
// beside its floor (JSON dump, MD5, AES, Base64) and the reply beside nlohmann-json parsing alone; and one
// claim end to end through the frame loop against the local server.
#include "devserver/BuiltinEndpoints.h"
#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"
#include "devserver/Tokens.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/JsonFields.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"
#include "host/java_sim/SimulatedJavaSide.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/RecordWriter.h"
#include "sdk/net/crypto/AESUtil.h"
#include "sdk/net/crypto/StringCategory.h"
#include "sdk/net/game/GameServerRequestExtends.h"
#include "sdk/net/game/GameServerResponse.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A runtime with the simulated Java side and the game-reward client on its "Net" object.
class ProtocolWorld {
  public:
    // Throws when no SDK configuration is available, so config() can dereference its pointer
    // without a check. The benchmarks build a world before their timed loop, which keeps this
    // setup out of the measurements.
    ProtocolWorld() {
        engine::Log::SetConsole(false);
        rt_.GetResources().SetRoot(fs::path(LC_SOURCE_DIR) / "resources");
        java_ = host::java_sim::AttachTo(rt_, nlohmann::json::object());
        config_ = QM::QMConfig::Instance();
        if (!config_) throw std::runtime_error("no SDK configuration");
        net_ = rt_.GetScene().CreateObject("Net")->Add<QM::GameNet>();
    }
    engine::Runtime& rt() { return rt_; }
    QM::GameNet& net() { return *net_; }
    const QM::QMConfig& config() const { return *config_; }

  private:
    engine::Runtime rt_;
    // Declared after rt_, so it is destroyed before the runtime it was attached to.
    std::shared_ptr<host::java_sim::SimulatedJavaSide> java_;
    std::shared_ptr<QM::QMConfig> config_;
    // Not owned here: it points at the component on the "Net" object in rt_'s scene, so it must
    // not be used after rt_ is gone.
    QM::GameNet* net_ = nullptr;
};

// Returns a new object on every call, so no two requests share their extension fields.
std::shared_ptr<QM::GameServerRequestExtends> CheckIn() {
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    extends->cityId = "3";
    extends->punchId = "2";
    return extends;
}

// Bare AES-128-CBC with PKCS#7 over `in` (no Base64, no text conversions).
std::string BareAes(bool encrypt, const std::string& in, const std::string& key, const std::string& iv) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // PKCS#7 adds 1 to 16 bytes when enciphering, so 16 spare bytes are enough: 32 bytes in give
    // 48 out. Deciphering never needs more than the input size.
    std::string out(in.size() + 16, '\0');
    int n = 0, total = 0;
    // Only the pointers reach OpenSSL, not the lengths, so key and iv must each hold at least 16
    // bytes.
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0);
    EVP_CipherUpdate(ctx, o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                     static_cast<int>(in.size()));
    // Update writes whole blocks only, and Final must append after them. Enciphering 20 bytes
    // gives 16 from Update and 16 from Final; deciphering those 32 gives 16 and then 4, because
    // the last block is held back until its padding can be removed.
    total = n;
    EVP_CipherFinal_ex(ctx, o + total, &n);
    EVP_CIPHER_CTX_free(ctx);
    // Cuts the buffer to the bytes really written, since the padding makes the result shorter than
    // the room reserved.
    out.resize(static_cast<std::size_t>(total + n));
    return out;
}

void BM_CheckInRequest(benchmark::State& state) {
    ProtocolWorld world;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The extension object is built inside the loop as well, so its allocation counts as part
        // of the cost of a request.
        auto request = world.net().CreateRequest(std::string("GameLanternCat"), CheckIn());
        const std::string json = QM::JsonOut::Text(*request);
        const std::string sign = QM::StringCategory::MD5(json);
        const std::string body = world.net().Encrypt(json);
        // Size of the plain JSON before enciphering; the last iteration's value is the one
        // reported.
        bytes = json.size();
        benchmark::DoNotOptimize(sign);
        benchmark::DoNotOptimize(body);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CheckInRequest)->Unit(benchmark::kMicrosecond);

void BM_CheckInBareAes(benchmark::State& state) {
    ProtocolWorld world;
    // The JSON is made once, outside the loop, so only the cipher is timed, together with its
    // context and output buffer.
    const std::string json =
        QM::JsonOut::Text(*world.net().CreateRequest(std::string("GameLanternCat"), CheckIn()));
    for (auto _ : state)
        benchmark::DoNotOptimize(BareAes(true, json, world.config().PPPPP, world.config().VVVVV));
}
BENCHMARK(BM_CheckInBareAes)->Unit(benchmark::kMicrosecond);

// The floor of the request side: the same record, already held as a JSON value, dumped, digested (MD5),
// enciphered and Base64-encoded with OpenSSL alone.
void BM_CheckInFloor(benchmark::State& state) {
    ProtocolWorld world;
    // ordered_json keeps the fields in the order they were parsed, so dump() writes them in the
    // request's own order; plain nlohmann::json would sort them by key.
    const nlohmann::ordered_json record = nlohmann::ordered_json::parse(
        QM::JsonOut::Text(*world.net().CreateRequest(std::string("GameLanternCat"), CheckIn())));
    for (auto _ : state) {
        const std::string json = record.dump();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // The buffer has room for the largest digest OpenSSL offers; MD5 fills 16 bytes and sets
        // length to 16. The digest stays binary here.
        EVP_Digest(json.data(), json.size(), digest, &length, EVP_md5(), nullptr);
        const std::string cipher = BareAes(true, json, world.config().PPPPP, world.config().VVVVV);
        // Base64 writes 4 characters for every 3 bytes or part of 3, and EVP_EncodeBlock adds a
        // terminating NUL, hence the + 1. A 32-byte cipher needs 34 / 3 * 4 + 1 = 45.
        std::string body((cipher.size() + 2) / 3 * 4 + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(body.data()),
                                      reinterpret_cast<const unsigned char*>(cipher.data()),
                                      static_cast<int>(cipher.size()));
        // The returned count leaves out the NUL, so the 45-byte buffer of a 32-byte cipher shrinks
        // to 44 characters.
        body.resize(static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(digest);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_CheckInFloor)->Unit(benchmark::kMicrosecond);

// A game reply of about 4 KiB: awards, balances and the savings pot.
std::string Reply4K() {
    nlohmann::json awards = nlohmann::json::array();
    // The whole array is dumped again before each award to measure it, which is slow but happens
    // outside the timed loops. It stops at the first size of 3300 bytes or more; the fields added
    // below bring the rest.
    for (int i = 0; awards.dump().size() < 3300; ++i)
        awards.push_back({{"id", "award-" + std::to_string(i)},
                          {"awardType", i % 4},
                          {"currency", "GOLD"},
                          {"amount", 1000 + i},
                          {"extra", nullptr},
                          {"rewardId", "r" + std::to_string(i)}});
    // nlohmann-json turns a braced list into an object when every element is a pair starting with
    // a string, and into an array otherwise. That is why "balances" becomes an array of two
    // objects; changing the brace depth changes the JSON.
    nlohmann::json reply = {
        {"code", 0},
        {"msg", "ok"},
        {"data",
         {{"gameCode", "GameLanternCat"},
          {"awards", awards},
          {"balances",
           {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 123456}},
            {{"awardType", 3}, {"currency", "YUANBAO"}, {"amount", 12}}}},
          {"extensions", {{"gameMoneyBox", {{"haveGold", "100"}, {"haveYuanbao", "7"}}}}}}}};
    return reply.dump();
}

void BM_Reply4KDecipherParse(benchmark::State& state) {
    ProtocolWorld world;
    const std::string plain = Reply4K();
    // Enciphered with the configuration's key and IV before timing starts, so the loop covers only
    // the receiving side.
    const std::string wire = QM::AESUtil::Encrypt(plain, world.config().PPPPP, world.config().VVVVV);
    for (auto _ : state) {
        const std::string text = world.net().Decrypt(wire);
        // A new reply each time, so no fields carry over from the previous parse.
        QM::GameServerResponse reply;
        engine::json::ReadInto(nlohmann::json::parse(text), reply, engine::json::Names::IgnoreCase, "");
        benchmark::DoNotOptimize(reply);
    }
    // Counts the plain JSON, not the enciphered text.
    state.counters["reply_bytes"] = static_cast<double>(plain.size());
}
BENCHMARK(BM_Reply4KDecipherParse)->Unit(benchmark::kMicrosecond);

void BM_Reply4KBareAes(benchmark::State& state) {
    ProtocolWorld world;
    const std::string plain = Reply4K();
    // Raw cipher bytes prepared once; the loop only deciphers them.
    const std::string cipher = BareAes(true, plain, world.config().PPPPP, world.config().VVVVV);
    for (auto _ : state)
        benchmark::DoNotOptimize(BareAes(false, cipher, world.config().PPPPP, world.config().VVVVV));
}
BENCHMARK(BM_Reply4KBareAes)->Unit(benchmark::kMicrosecond);

void BM_Reply4KJsonParseAlone(benchmark::State& state) {
    // Needs no ProtocolWorld, as neither the key nor the client takes part.
    const std::string plain = Reply4K();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(plain));
}
BENCHMARK(BM_Reply4KJsonParseAlone)->Unit(benchmark::kMicrosecond);

// One check-in claim through the frame loop: request, local server, reply, callback.
void BM_ClaimEndToEnd(benchmark::State& state) {
    ProtocolWorld world;
    devserver::Server server;
    server.SetLogSink([](const std::string&) {});
    devserver::RegisterBuiltinEndpoints(server);
    // The server gets the client's own key and IV, so both ends work with the same pair.
    server.SetSetting(devserver::GameEndpoints::kKeySetting, world.config().PPPPP);
    server.SetSetting(devserver::GameEndpoints::kIvSetting, world.config().VVVVV);
    // Leaving here happens before the static server address and token below are changed.
    if (!server.Start(0, {})) {
        state.SkipWithError("the local server did not start");
        return;
    }
    // The address is read only after Start has succeeded, and the override must be in place before
    // the first claim.
    QM::QMConfig::OverrideServerUrls(server.BaseUrl());
    QM::OxaNet::token = devserver::Tokens::Issue(server.States());
    for (auto _ : state) {
        // The callback holds a reference to this local, so the iteration must not end before the
        // callback has run; the loop below sees to that.
        bool done = false;
        world.net().FetchGameInfo("GameMoneyBox", [&](bool, const std::optional<std::string>&,
                                                      const std::optional<std::string>&,
                                                      std::shared_ptr<QM::GameData>) { done = true; });
        while (!done) {
            world.rt().Frame(1.0f / 60);
            // Gives other threads a chance to run between frames; skipped once the answer is in,
            // so no idle wait is added to the finished claim.
            if (!done) std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
    server.Stop();
    // The token is static and would otherwise outlive this benchmark.
    QM::OxaNet::token.clear();
}
// Real time is used because CPU time would miss the sleeps and the waiting for the server.
BENCHMARK(BM_ClaimEndToEnd)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
