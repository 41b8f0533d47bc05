// How request records are written: the JSON body (declared order, nulls, nested records, lists) and the
// GET query (plain values, booleans "True"/"False", percent-encoding, "random" last).
#include "sdk/net/RecordWriter.h"
#include "sdk/net/BaseRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Inner {
    std::string id = "i1";
    float amount = 1.21f;
    void Write(QM::JsonOut& out) const { out.Add("id", id).Add("amount", amount); }
};

struct Outer : QM::BaseRequest {
    std::optional<std::string> gameCode;
    bool doubled = true;
    bool hit = false;
    std::int64_t big = 1234567890123;
    std::shared_ptr<Inner> none;
    std::shared_ptr<Inner> one = std::make_shared<Inner>();
    std::vector<Inner> list = {Inner{}, Inner{"i2", 0.1f}};
    nlohmann::json free = {{"k", 1}};
    void Write(QM::JsonOut& out) const {
        out.Add("gameCode", gameCode)
            .Add("doubled", doubled)
            .Add("hit", hit)
            .Add("big", big)
            .Add("none", none)
            .Add("one", one)
            .Add("list", list)
            .Add("free", free);
        BaseRequest::Write(out);
    }
};

TEST(RecordWriter, JsonKeepsDeclaredOrderNullsNestedRecordsAndRandomLast) {
    Outer r;
    r.random = "77";
    EXPECT_EQ(
        QM::JsonOut::Text(r),
        R"({"gameCode":null,"doubled":true,"hit":false,"big":1234567890123,"none":null,)"
        R"("one":{"id":"i1","amount":1.21},"list":[{"id":"i1","amount":1.21},{"id":"i2","amount":0.1}],)"
        R"("free":{"k":1},"random":"77"})");
    r.gameCode = "GameLanternCat";
    EXPECT_NE(QM::JsonOut::Text(r).find(R"("gameCode":"GameLanternCat")"), std::string::npos);
}

TEST(RecordWriter, QueryValueForms) {
    struct Case {
        const char* what;
        std::function<void(QM::QueryOut&)> add;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"null text", [](QM::QueryOut& q) { q.Add("a", std::optional<std::string>()); }, "a=&"},
        {"empty text", [](QM::QueryOut& q) { q.Add("a", std::string()); }, "a=&"},
        {"true", [](QM::QueryOut& q) { q.Add("on", true); }, "on=True&"},
        {"false", [](QM::QueryOut& q) { q.Add("on", false); }, "on=False&"},
        {"negative int", [](QM::QueryOut& q) { q.Add("n", -7); }, "n=-7&"},
        {"unreserved kept", [](QM::QueryOut& q) { q.Add("t", std::string("Az09-._~")); }, "t=Az09-._~&"},
        {"reserved and space encoded", [](QM::QueryOut& q) { q.Add("t", std::string("a b+c&d=e/f?")); },
         "t=a%20b%2Bc%26d%3De%2Ff%3F&"},
        {"UTF-8 bytes encoded upper-case", [](QM::QueryOut& q) { q.Add("t", std::string("微")); },
         "t=%E5%BE%AE&"},
        {"literal text", [](QM::QueryOut& q) { q.Add("t", "Wechat"); }, "t=Wechat&"},
        {"several in order", [](QM::QueryOut& q) { q.Add("b", 1).Add("a", std::string("x")); }, "b=1&a=x&"},
    };
    for (const auto& c : cases) {
        QM::QueryOut q;
        c.add(q);
        EXPECT_EQ(q.Text(), c.expected) << c.what;
    }
}

struct ListQuery : QM::BaseRequest {
    std::string paymentType = "Wechat";
    int assetType = 0;
    std::string costAssetType = "GOLD";
    void WriteQuery(QM::QueryOut& out) const {
        out.Add("paymentType", paymentType).Add("assetType", assetType).Add("costAssetType", costAssetType);
        BaseRequest::WriteQuery(out);
    }
};

TEST(RecordWriter, QueryOfARecordPutsTheInheritedRandomLast) {
    ListQuery r;
    QM::QueryOut q;
    r.WriteQuery(q);
    EXPECT_EQ(q.Text(), "paymentType=Wechat&assetType=0&costAssetType=GOLD&random=" + r.random + "&");
}

} // namespace
