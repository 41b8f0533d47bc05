// The strategy endpoints of the local server, spoken to over loopback as the strategy client speaks:
// HTTP Basic authorisation with the app key and token, a plain JSON StrategyBody signed with the MD5 of
// the raw body, a DES payload inside it with its own sign, and DES-enciphered configurations back.
#include "devserver/StrategyEndpoints.h"
#include "devserver/WireCipher.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using devserver::StrategyEndpoints;
using devserver::WireCipher;
using nlohmann::json;
using ::testing::HasSubstr;
using testing_support::ParseResponses;
using testing_support::SendRaw;
using testing_support::ServerFixture;

namespace {

// The same three values go into the server's settings and into the requests built here. Both sides
// derive the cipher key from the token and the salt, so they have to agree.
const std::string kAppKey = "app-key-1";
const std::string kToken = "token-0123456789";
const std::string kSalt = "salt-of-17-chars!";
constexpr const char* kExpt = StrategyEndpoints::kExptPath;
constexpr const char* kMet = StrategyEndpoints::kMetPath;

// Each code is listed under one path only, so asking for it at the other path makes it unknown.
// The expt variables carry fixed values, while the met ones name a server setting and a default.
// in_ad_config stands before 4 here, which lets a test tell the asked order from the table order.
const char* kTable = R"({
  "games": {},
  "strategies": {
    "expt": [
      {"business_code": "in_ad_config", "version_id": "7", "variables": [{"var_key": "rate", "var_value": "5"}]},
      {"business_code": "4", "version_id": "1", "variables": [{"var_key": "motivate", "var_value": "1"}]}
    ],
    "met": [
      {"business_code": "hide-Function", "version_id": "2",
       "variables": [{"var_key": "wxlogin", "setting": "wxlogin", "default": "0"},
                     {"var_key": "certification", "setting": "certification", "default": "0"}]}
    ]
  }
})";

// KeyText takes the first eight hex digits of an MD5 over the token and the salt's digest, which
// gives the eight characters that DES needs as a key.
std::string Key() { return StrategyEndpoints::KeyText(kToken, kSalt); }

// The payload as the client writes it (the server reads only business_codes).
std::string Payload(const std::string& codes) {
    // The codes are spliced into the text without escaping, so they must not contain quotes or
    // backslashes. A test compares this exact text with what the server recorded.
    return R"({"server_flag":"0","app_secret":")" + kToken + R"(","google_id":null,"business_codes":")" +
           codes + R"(","biz_action":{"is_vpn":"False"}})";
}

// A StrategyBody around an enciphered payload, signed as the client signs it.
json Body(const std::string& data) {
    // The inner sign covers the enciphered text, not the plain payload: the MD5 of data followed
    // by the hex MD5 of the token. Items checks answers by the same formula.
    return {{"app_key", kAppKey},
            {"handle_type", 3},
            {"data", data},
            {"sign", WireCipher::Md5Hex(data + WireCipher::Md5Hex(kToken))}};
}

std::string Basic(const std::string& key, const std::string& token) {
    return "Basic " + WireCipher::Base64Encode(key + ":" + token);
}

// A status of 0 means that no response came back, which matches none of the expected statuses.
struct Answer {
    int status = 0;
    json body;
};

// Ask builds a fully valid request, SendRawBody lets a test spoil one part of it, and Items checks
// and deciphers the configuration in an answer.
class StrategyServerTest : public ::testing::Test {
  protected:
    StrategyServerTest() {
        std::string error;
        // A constructor cannot use the ASSERT macros, since they return from the function. A parse
        // failure is therefore only recorded, and an empty table stands in so that the set-up can
        // go on.
        auto table = StrategyEndpoints::Parse(kTable, error);
        EXPECT_TRUE(table) << error;
        endpoints_ = StrategyEndpoints::Create(table.value_or(StrategyEndpoints::Table{}));
        endpoints_->Register(fx_.server());
        // The settings are given after registration, which works because the endpoints look them
        // up again for later requests: the tests below change them between two calls and see the
        // effect.
        fx_.server().SetSetting(StrategyEndpoints::kAppKeySetting, kAppKey);
        fx_.server().SetSetting(StrategyEndpoints::kAppTokenSetting, kToken);
        fx_.server().SetSetting(StrategyEndpoints::kSaltSetting, kSalt);
    }

    // Sends the raw body with these header values; nullopt sign: the MD5 of the body.
    Answer SendRawBody(const std::string& path, const std::string& raw, const std::string& authorization,
                       std::optional<std::string> sign = std::nullopt) {
        // The outer sign is computed over raw exactly as it is sent, so the body must be
        // serialised once and not again. An empty sign differs from nullopt: it sends the header
        // without a value.
        const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                    "Content-Type: application/json\r\nAuthorization: " + authorization +
                                    "\r\nsign: " + sign.value_or(WireCipher::Md5Hex(raw)) +
                                    "\r\nContent-Length: " + std::to_string(raw.size()) + "\r\n\r\n" + raw;
        auto responses = ParseResponses(SendRaw(fx_.Port(), request, 1).received);
        Answer a;
        if (responses.empty()) return a;
        a.status = responses[0].status;
        // With exceptions turned off, a body that is not JSON becomes a discarded value, and the
        // caller can still check the status.
        a.body = json::parse(responses[0].body, nullptr, false);
        return a;
    }

    Answer Ask(const std::string& path, const std::string& codes) {
        // Key() always has eight characters, which Encipher accepts, so its optional result can be
        // dereferenced here.
        return SendRawBody(path, Body(*StrategyEndpoints::Encipher(Payload(codes), Key())).dump(),
                           Basic(kAppKey, kToken));
    }

    // The items of a 200 answer's enciphered configuration; null when it has no data.
    json Items(const Answer& a) {
        EXPECT_EQ(a.status, 200);
        // The answer is const, so this lookup cannot insert a missing member: the body must be an
        // object with a data member, if only a null one.
        const json& data = a.body["data"];
        if (data.is_null()) return nullptr;
        const std::string cipher = data["data"].get<std::string>();
        EXPECT_EQ(data["sign"], WireCipher::Md5Hex(cipher + WireCipher::Md5Hex(kToken)));
        EXPECT_EQ(data["handle_type"], 3);
        auto plain = StrategyEndpoints::Decipher(cipher, Key());
        EXPECT_TRUE(plain) << cipher;
        // When deciphering failed, the empty object keeps the parse valid and items comes out
        // null, so the test reports a failed expectation and not an exception.
        return json::parse(plain.value_or("{}"))["items"];
    }

    ServerFixture fx_{ServerFixture::Bare()};
    std::shared_ptr<StrategyEndpoints> endpoints_;
};

// Text passes through three layers: DES in blocks of eight bytes, the cipher bytes as hex text,
// and that text in Base64. The five bytes of "hello" are padded to one block, which gives 16 hex
// digits and 24 Base64 characters.
TEST(StrategyCipherTest, MatchesKnownDesValuesAndRoundTrips) {
    // Reference cipher bytes from the openssl command-line tool (des-ecb), as hex text in Base64.
    EXPECT_EQ(StrategyEndpoints::Encipher("hello", "12345678"), "YmExNmM2YTAyNTcxMjVhZg==");
    EXPECT_EQ(StrategyEndpoints::Decipher("YmExNmM2YTAyNTcxMjVhZg==", "12345678"), "hello");
    // Text outside ASCII is enciphered as its bytes. In UTF-8 this is 9 + 13 = 22 bytes, padded to
    // 24, which gives 48 hex digits and 64 Base64 characters.
    const std::string text = "灯笼猫 lantern cat!";
    EXPECT_EQ(StrategyEndpoints::Encipher(text, "abcdefgh"),
              "ZDUxNjZiZmExOWM1NDE1ZDdkOGUyN2RlYTcwZDhmNjQ5NmMyZDE5NTFiYmMwODdi");
    EXPECT_EQ(StrategyEndpoints::Decipher(*StrategyEndpoints::Encipher(text, "abcdefgh"), "abcdefgh"), text);
    // A whole block of plain text gains a whole block of padding.
    EXPECT_EQ(StrategyEndpoints::Encipher("12345678", "abcdefgh")->size(), 44u);
    EXPECT_EQ(StrategyEndpoints::KeyText("t", "s"),
              WireCipher::Md5Hex("t" + WireCipher::Md5Hex("s")).substr(0, 8));
}

TEST(StrategyCipherTest, RefusesWhatDoesNotDecipher) {
    // The cases spoil one good text or its key at different layers. Dropping one "=" leaves 23
    // characters, no multiple of four; eight hex digits are four bytes, half a block; and eight
    // raw bytes in Base64 lack the hex layer. Each must give nullopt and not an exception.
    const std::string good = *StrategyEndpoints::Encipher("hello", "12345678");
    const struct {
        const char* name;
        std::string text, key;
    } cases[] = {
        {"wrong key", good, "87654321"},
        {"short key", good, "1234567"},
        {"not Base64", "YmExNmM2YTAyNTcxMjVhZg=", "12345678"},
        {"half a block", WireCipher::Base64Encode("ba16c6a0"), "12345678"},
        {"not hex", WireCipher::Base64Encode("xa16c6a0257125af"), "12345678"},
        {"plain cipher bytes, not hex", WireCipher::Base64Encode(std::string(8, '\x01')), "12345678"},
        {"empty", "", "12345678"},
    };
    for (const auto& c : cases) EXPECT_EQ(StrategyEndpoints::Decipher(c.text, c.key), std::nullopt) << c.name;
    // Enciphering has the same demand on the key's length, so callers must be ready for nullopt
    // here too.
    EXPECT_EQ(StrategyEndpoints::Encipher("x", "short"), std::nullopt);
}

TEST_F(StrategyServerTest, AnswersTheKnownCodesOfEachPathInTheOrderAsked) {
    // Spaces around a code are trimmed, a repeated code is answered once, and unknown codes are
    // dropped without an error. Here hide-Function belongs to the other path and nope to neither,
    // which leaves 4 and then in_ad_config, the reverse of the table's order.
    json items = Items(Ask(kExpt, "hide-Function, 4 ,in_ad_config,4,nope"));
    EXPECT_EQ(items, json::parse(R"([
        {"business_code": "4", "version_id": "1", "variables": [{"var_key": "motivate", "var_value": "1"}]},
        {"business_code": "in_ad_config", "version_id": "7", "variables": [{"var_key": "rate", "var_value": "5"}]}
    ])"));

    // The switches of the fine-grained entry come from the server settings, else their defaults.
    items = Items(Ask(kMet, "hide-Function,in_ad_config"));
    // in_ad_config is listed for the other path, so one item remains. The check is fatal because
    // the next lines index into the array.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["business_code"], "hide-Function");
    EXPECT_EQ(items[0]["variables"], json::parse(R"([{"var_key": "wxlogin", "var_value": "0"},
                                                      {"var_key": "certification", "var_value": "0"}])"));
    // One setting is text and the other a number, yet both come back as the text "1". The new
    // values apply to the next request without registering again.
    fx_.server().SetSetting("wxlogin", "1");
    fx_.server().SetSetting("certification", 1);
    items = Items(Ask(kMet, "hide-Function"));
    EXPECT_EQ(items[0]["variables"], json::parse(R"([{"var_key": "wxlogin", "var_value": "1"},
                                                      {"var_key": "certification", "var_value": "1"}])"));

    // Nothing known: success without data.
    const Answer none = Ask(kMet, "in_ad_config,4");
    EXPECT_EQ(none.body["code"], 0);
    EXPECT_TRUE(Items(none).is_null());

    // The four calls of Ask above are recorded in order, each with its path and the deciphered
    // payload.
    const auto seen = endpoints_->SeenRequests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].path, kExpt);
    EXPECT_EQ(seen[0].plaintext, Payload("hide-Function, 4 ,in_ad_config,4,nope"));
}

TEST_F(StrategyServerTest, RefusesInTheOrderOfItsChecks) {
    // The checks run in this order: authorization (401), outer sign (403), form of the body (400),
    // and then the inner sign (403) and the payload (400). Cases with several faults pin the order
    // down: "[]" with a wrong outer sign gives 403, and a body without data gives 400 although its
    // inner sign is wrong as well.
    const std::string data = *StrategyEndpoints::Encipher(Payload("4"), Key());
    const std::string good = Body(data).dump();
    json badInnerSign = Body(data);
    // This digest is over data alone and leaves out the token's digest. The outer sign still
    // matches, because SendRawBody computes it from the altered body.
    badInnerSign["sign"] = WireCipher::Md5Hex(data);
    json notAStrategyBody = Body(data);
    // The number sent as text must be refused, not converted.
    notAStrategyBody["handle_type"] = "3";
    // This key has a valid length, so enciphering works, but it is not the server's key. Body
    // signs the result correctly, so the request passes the sign checks and fails on its payload.
    const std::string foreignData = *StrategyEndpoints::Encipher(Payload("4"), "12345678");
    // This payload and the next use the right key and later get a right sign, so it is their
    // content that is refused.
    const std::string noCodes = *StrategyEndpoints::Encipher(R"({"server_flag":"0"})", Key());
    const std::string notJson = *StrategyEndpoints::Encipher("items", Key());

    const struct {
        const char* name;
        std::string raw;
        std::string authorization;
        std::optional<std::string> sign;
        int status;
    } cases[] = {
        {"everything wrong: authorization first", "{", "Basic eA==", "x", 401},
        {"token as a bare value", good, kToken, std::nullopt, 401},
        {"another token", good, Basic(kAppKey, "other"), std::nullopt, 401},
        {"another app key", good, Basic("other", kToken), std::nullopt, 401},
        {"sign of another text, bad body too", "[]", Basic(kAppKey, kToken), WireCipher::Md5Hex("{}"), 403},
        {"sign missing", good, Basic(kAppKey, kToken), "", 403},
        {"not JSON", "{", Basic(kAppKey, kToken), std::nullopt, 400},
        {"handle type as text", notAStrategyBody.dump(), Basic(kAppKey, kToken), std::nullopt, 400},
        {"no data", json{{"app_key", kAppKey}, {"handle_type", 3}, {"sign", "s"}}.dump(),
         Basic(kAppKey, kToken), std::nullopt, 400},
        {"inner sign without the token digest", badInnerSign.dump(), Basic(kAppKey, kToken), std::nullopt,
         403},
        {"payload under another key", Body(foreignData).dump(), Basic(kAppKey, kToken), std::nullopt, 400},
        {"payload without business codes", Body(noCodes).dump(), Basic(kAppKey, kToken), std::nullopt, 400},
        {"payload not JSON", Body(notJson).dump(), Basic(kAppKey, kToken), std::nullopt, 400},
        {"all right", good, Basic(kAppKey, kToken), std::nullopt, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = SendRawBody(kExpt, c.raw, c.authorization, c.sign);
        EXPECT_EQ(a.status, c.status);
        // The code in the body repeats the HTTP status of a refusal, while success is code 0 with
        // status 200.
        EXPECT_EQ(a.body["code"], c.status == 200 ? 0 : c.status);
    }
}

TEST_F(StrategyServerTest, WithoutItsSettingsItAnswers500) {
    for (const char* setting : {StrategyEndpoints::kAppKeySetting, StrategyEndpoints::kAppTokenSetting,
                                StrategyEndpoints::kSaltSetting}) {
        SCOPED_TRACE(setting);
        // A null value makes the setting count as absent. All three are restored at the end of the
        // round, so each round lacks exactly one.
        fx_.server().SetSetting(setting, nullptr);
        // The request is built from the constants and not from the settings, so it stays valid and
        // the 500 comes from the missing setting.
        EXPECT_EQ(Ask(kMet, "hide-Function").status, 500);
        fx_.server().SetSetting(StrategyEndpoints::kAppKeySetting, kAppKey);
        fx_.server().SetSetting(StrategyEndpoints::kAppTokenSetting, kToken);
        fx_.server().SetSetting(StrategyEndpoints::kSaltSetting, kSalt);
    }
}

TEST(StrategyTableTest, ReadsTheSectionAndNamesWhereItIsMalformed) {
    std::string error;
    // A file without a strategies section is accepted and gives two empty lists, whereas a section
    // of the wrong type is an error, as the first case below shows.
    auto none = StrategyEndpoints::Parse(R"({"games": {}})", error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->expt.empty());
    EXPECT_TRUE(none->met.empty());

    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {R"({"strategies": []})", "strategies:"},
        {R"({"strategies": {"met": {}}})", "strategies.met:"},
        {R"({"strategies": {"expt": [{"version_id": "1"}]}})", "strategies.expt[0].business_code:"},
        {R"({"strategies": {"expt": [{"business_code": "a", "version_id": "1"},
                                      {"business_code": "a", "version_id": "2"}]}})",
         "strategies.expt[1].business_code: listed twice"},
        {R"({"strategies": {"met": [{"business_code": "a", "version_id": "1",
                                     "variables": [{"var_key": "k", "var_value": "v"}, {"var_key": "k"}]}]}})",
         "strategies.met[0].variables[1].var_value:"},
        {R"({"strategies": {"met": [{"business_code": "a", "version_id": "1",
                                     "variables": [{"var_key": "k", "setting": "s"}]}]}})",
         "strategies.met[0].variables[0].default:"},
        {"not json", "not a JSON object"},
    };
    for (const auto& c : cases) {
        // The message is cleared so that one left by the previous case cannot satisfy the check.
        // Positions in messages count from 0, so a duplicate is reported at its second entry, [1].
        // A variable that names a setting needs a default, and one without a setting needs
        // var_value.
        error.clear();
        EXPECT_FALSE(StrategyEndpoints::Parse(c.text, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.where)) << c.text;
    }
}

TEST(StrategyTableTest, TheBuiltInTableHasTheGamesEntriesAndABrokenFileAnswers503) {
    // The path starts from the source directory given by the build, so the test does not depend on
    // the directory it is run from.
    std::ifstream in(std::string(LC_SOURCE_DIR) + "/tools/devserver/games.json");
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto table = StrategyEndpoints::Parse(text, error);
    ASSERT_TRUE(table) << error;
    // The result points into the vector that was passed in, so it is valid only as long as the
    // table is. A missing code gives null; the cast there gives both returns the same type, which
    // the deduced return type requires.
    auto find = [](const std::vector<StrategyEndpoints::Item>& items, const std::string& code) {
        for (const auto& item : items)
            if (item.businessCode == code) return &item;
        return static_cast<const StrategyEndpoints::Item*>(nullptr);
    };
    EXPECT_NE(find(table->expt, "in_ad_config"), nullptr);
    const auto* motivate = find(table->expt, "4");
    ASSERT_NE(motivate, nullptr);
    ASSERT_FALSE(motivate->variables.empty());
    EXPECT_EQ(motivate->variables[0].value, "1");
    const auto* hide = find(table->met, "hide-Function");
    ASSERT_NE(hide, nullptr);
    std::vector<std::string> switches;
    for (const auto& v : hide->variables) {
        // Each switch is read from the setting of its own name. For such a variable, value holds
        // the default, here "0".
        EXPECT_EQ(v.setting, v.key);
        EXPECT_EQ(v.value, "0");
        switches.push_back(v.key);
    }
    EXPECT_THAT(switches, ::testing::UnorderedElementsAre("wxlogin", "certification"));

    std::vector<std::string> lines;
    testing_support::ScratchDir dir;
    const auto file = dir.Path() / "games.json";
    std::ofstream(file) << R"({"strategies": {"met": 1}})";
    // A file that fails to parse still yields an object, only not a usable one. It can be
    // registered like a good one, and the reason goes to the log callback as one line with the
    // file name.
    auto broken = StrategyEndpoints::FromFile(file, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(broken->Usable());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("games.json: strategies.met"));

    ServerFixture fx{ServerFixture::Bare()};
    broken->Register(fx.server());
    const std::string request =
        std::string("POST ") + kMet + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
    // The request has no authorization and no signs, and this server has no settings, yet the
    // answer is 503 and not 401 or 500: the broken table is noticed before those checks.
    auto responses = ParseResponses(SendRaw(fx.Port(), request, 1).received);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].status, 503);
}

} // namespace
