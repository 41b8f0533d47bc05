/*
 * Checks how a raw HTTP request becomes a RecordedRequest and how its parts are read back. Parse
 * splits the text into method, target, headers and body, or gives nullopt. Path, Query and
 * QueryParams work from the target, while BodyJson and GameBody read the body, the latter only as
 * cipher text. Fields brings the query and the body together in one JSON object.
 */
#include "devserver/RecordedRequest.h"

#include "devserver/WireCipher.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using devserver::HeaderList;
using devserver::RecordedRequest;

TEST(RecordedRequestTest, ParseSplitsRequestLineHeadersAndBody) {
    struct Case {
        const char* name;
        std::string raw;
        std::optional<RecordedRequest> expected; // nullopt: refused
    };
    // Wraps the request in an optional so that it fits Case::expected. The time is left at its
    // default, as the loop below does not compare it.
    auto request = [](std::string method, std::string target, HeaderList headers, std::string body) {
        RecordedRequest r;
        r.method = std::move(method);
        r.target = std::move(target);
        r.headers = std::move(headers);
        r.body = std::move(body);
        return std::optional<RecordedRequest>(r);
    };
    // Bodies with a NUL byte are built with an explicit length, here 7, because a plain literal
    // would end at the NUL. That body also holds a blank line, which must not be taken for a
    // second end of the headers.
    const Case cases[] = {
        {"order, spelling, empty values and repeats kept",
         "POST /a?b=%20c&d= HTTP/1.1\r\nzeta: 1\r\nAuthorization:\r\nsign: \r\nAlpha: x\r\nzeta: "
         "2\r\n\r\nbody",
         request("POST", "/a?b=%20c&d=",
                 {{"zeta", "1"}, {"Authorization", ""}, {"sign", ""}, {"Alpha", "x"}, {"zeta", "2"}},
                 "body")},
        {"space around values dropped, inner space kept",
         "GET / HTTP/1.1\r\nUser-Agent: \t Mozilla/5.0 (X)  \r\n\r\n",
         request("GET", "/", {{"User-Agent", "Mozilla/5.0 (X)"}}, "")},
        {"bare line feeds", "GET /x HTTP/1.1\nHost: h\n\nrest",
         request("GET", "/x", {{"Host", "h"}}, "rest")},
        {"body bytes kept as they are",
         std::string("PUT /b HTTP/1.1\r\n\r\n") + std::string("\0\xff\r\n\r\nz", 7),
         request("PUT", "/b", {}, std::string("\0\xff\r\n\r\nz", 7))},
        {"a colon inside the value", "GET / HTTP/1.1\r\nReferer: http://h:1/p\r\n\r\n",
         request("GET", "/", {{"Referer", "http://h:1/p"}}, "")},
        {"header block never ends", "GET / HTTP/1.1\r\nHost: h\r\n", std::nullopt},
        {"header line without a colon", "GET / HTTP/1.1\r\nHost h\r\n\r\n", std::nullopt},
        {"header name with a space", "GET / HTTP/1.1\r\nHo st: h\r\n\r\n", std::nullopt},
        {"empty header name", "GET / HTTP/1.1\r\n: h\r\n\r\n", std::nullopt},
        {"request line without a version", "GET /\r\n\r\n", std::nullopt},
        {"request line with a double space", "GET  / HTTP/1.1\r\n\r\n", std::nullopt},
        {"request line with a space in the target", "GET /a b HTTP/1.1\r\n\r\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = RecordedRequest::Parse(c.raw);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // Both sides agree on has_value() by now, so a refused case ends here and the expected
        // request can be dereferenced below.
        if (!got) continue;
        EXPECT_EQ(got->method, c.expected->method);
        EXPECT_EQ(got->target, c.expected->target);
        EXPECT_EQ(got->headers, c.expected->headers);
        EXPECT_EQ(got->body, c.expected->body);
    }
}

TEST(RecordedRequestTest, PathQueryAndHeaderLookup) {
    RecordedRequest r;
    // Lookup ignores letter case and gives the first match, so "X-DUP" finds "first". An empty
    // value stays distinct from a missing header, which is nullopt.
    r.headers = {{"X-Dup", "first"}, {"x-dup", "second"}, {"Empty", ""}};
    const struct {
        const char* target;
        const char* path;
        const char* query;
    } targets[] = {
        {"/api/v1/account/multiBalances?", "/api/v1/account/multiBalances", ""},
        {"/api/v1/userWxAppLogin?code=a?b", "/api/v1/userWxAppLogin", "code=a?b"},
        {"/plain", "/plain", ""},
    };
    for (const auto& t : targets) {
        // The same object gets a new target each time, so Path() and Query() must follow the
        // current one. The split is at the first question mark: "code=a?b" keeps its own.
        r.target = t.target;
        EXPECT_EQ(r.Path(), t.path) << t.target;
        EXPECT_EQ(r.Query(), t.query) << t.target;
    }
    EXPECT_EQ(r.Header("X-DUP"), "first");
    EXPECT_EQ(r.Header("empty"), "");
    EXPECT_EQ(r.Header("Missing"), std::nullopt);
}

TEST(RecordedRequestTest, QueryParamsAreSplitAndDecoded) {
    RecordedRequest r;
    // Pieces are split at "&" and then at their first "=", so "c=x=y" gives "x=y" and the empty
    // piece in "&&" is dropped. Escapes are decoded after that; broken ones such as %zz and %4
    // stay as written, and a plus sign is not turned into a space.
    r.target = "/api?a=1&b=%E4%B8%AD%20x&flag&&c=x=y&bad=%zz%4&plus=a+b";
    using Params = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(r.QueryParams(), (Params{{"a", "1"},
                                       {"b", "\xE4\xB8\xAD x"},
                                       {"flag", ""},
                                       {"c", "x=y"},
                                       {"bad", "%zz%4"},
                                       {"plus", "a+b"}}));
    r.target = "/api";
    EXPECT_TRUE(r.QueryParams().empty());
}

TEST(RecordedRequestTest, BodyReadsAsJsonOrAsADecipheredGameBody) {
    const std::string key = "0123456789abcdef", iv = "fedcba9876543210";
    const std::string plain = R"({"gameCode":"GameBubble","extensions":{"step":101},"stat":null})";
    RecordedRequest game;
    game.target = "/api/v1/game/start?random=7";
    // The spaces and the line feed around the cipher text must not keep it from being deciphered.
    game.body = "  " + *devserver::WireCipher::Encrypt(plain, key, iv) + "\n";
    EXPECT_EQ(game.BodyJson(key, iv), nlohmann::json::parse(plain));
    EXPECT_EQ(game.GameBody(key, iv), nlohmann::json::parse(plain));
    EXPECT_EQ(game.BodyJson(), std::nullopt) << "no key: cipher text reads as nothing";
    // This key is as long as the right one, 16 characters, so the refusal comes from its content
    // and not from its length.
    EXPECT_EQ(game.BodyJson("another key 1234", iv), std::nullopt);
    // Query values arrive as strings, hence "7", while body members keep their JSON types, hence
    // the number 101.
    nlohmann::json fields = game.Fields(key, iv);
    EXPECT_EQ(fields["random"], "7");
    EXPECT_EQ(fields["extensions"]["step"], 101);

    RecordedRequest json;
    json.body = R"({"aid":"x","random":"1"})";
    // "random" is in both places: the body's "1" replaces the query's "2", and "only" is added
    // from the query.
    json.target = "/login?random=2&only=q";
    EXPECT_EQ(json.BodyJson(key, iv), nlohmann::json::parse(json.body));
    EXPECT_EQ(json.GameBody(key, iv), std::nullopt) << "a plain JSON body is no game body";
    EXPECT_EQ(json.Fields(), (nlohmann::json{{"aid", "x"}, {"random", "1"}, {"only", "q"}}))
        << "the body's members win over the query's";

    // An unreadable body and an empty one both read as nullopt, yet Fields still gives an object,
    // empty here because there is no query either.
    RecordedRequest none;
    none.body = "not json";
    EXPECT_EQ(none.BodyJson(key, iv), std::nullopt);
    none.body = "";
    EXPECT_EQ(none.BodyJson(key, iv), std::nullopt);
    EXPECT_EQ(none.Fields(key, iv), nlohmann::json::object());
}
