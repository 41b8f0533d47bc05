// How request records are written: the JSON body (declared order, nulls, nested records, lists) and the
// GET query (plain values, booleans "True"/"False", percent-encoding, "random" last).
#include "sdk/net/RecordWriter.h"
#include "sdk/net/BaseRequest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A nested record with no base, so its JSON carries no "random" member; only the outer record gets
// one.
struct Inner {
    std::string id = "i1";
    float amount = 1.21f;
    void Write(QM::JsonOut& out) const { out.Add("id", id).Add("amount", amount); }
};

// One member of each kind the JSON writer takes: optional, bool, 64-bit integer, null and set
// pointers, a list of records, and free JSON.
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
        // The base call adds "random", so it has to come after the record's own members for
        // "random" to end up last.
        BaseRequest::Write(out);
    }
};

TEST(RecordWriter, JsonKeepsDeclaredOrderNullsNestedRecordsAndRandomLast) {
    Outer r;
    // The whole text is compared below, so "random" is pinned to a known value.
    r.random = "77";
    EXPECT_EQ(
        QM::JsonOut::Text(r),
        R"({"gameCode":null,"doubled":true,"hit":false,"big":1234567890123,"none":null,)"
        R"("one":{"id":"i1","amount":1.21},"list":[{"id":"i1","amount":1.21},{"id":"i2","amount":0.1}],)"
        R"("free":{"k":1},"random":"77"})");
    // The same optional now holds a value, so the member turns from null into a string. The rest
    // of the text was checked above.
    r.gameCode = "GameLanternCat";
    EXPECT_NE(QM::JsonOut::Text(r).find(R"("gameCode":"GameLanternCat")"), std::string::npos);
}

// A record of one member, and the text nlohmann-json's dump gives for the same member.
template <class T> struct One {
    T v;
    void Write(QM::JsonOut& out) const { out.Add("v", v); }
};
template <class T> std::string TextOf(const T& v) { return QM::JsonOut::Text(One<T>{v}); }
// The reference side of the comparison: expected texts come from nlohmann-json itself instead of
// being written by hand. TextOf puts the same value through the record writer under the same
// member name.
template <class T> std::string DumpOf(const T& v) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["v"] = v;
    return j.dump();
}

TEST(RecordWriter, TextsAreWrittenAsNlohmannDumpsThem) {
    std::vector<std::string> texts = {"", "plain", "a\"b\\c/d", "灯笼猫", "é\n\"😀\"", "\x7F", "tab\tend"};
    // Each ASCII byte is tried alone and between letters, which also checks that the plain text
    // around an escape is kept. The count-and-char string constructor is needed for byte 0, where
    // a C string would end.
    for (int c = 0; c < 0x80; ++c) {
        texts.push_back(std::string(1, static_cast<char>(c)));
        texts.push_back("a" + std::string(1, static_cast<char>(c)) + "b");
    }
    for (const std::string& t : texts) EXPECT_EQ(TextOf(t), DumpOf(t)) << "text of " << t.size() << " bytes";

    // Ill-formed UTF-8 fails as the dump fails, with the same message.
    for (const std::string bad : {"a\xFF", "\xE5\xBE", "\xC0\xAF", "\xED\xA0\x80", "ok\x80"}) {
        // The inputs cover a byte that UTF-8 has no use for, a sequence cut short, an overlong
        // form, an encoded surrogate and a stray continuation byte.
        std::string expected;
        try {
            DumpOf(bad);
        } catch (const nlohmann::json::type_error& e) {
            expected = e.what();
        }
        // Without this stop, a dump that did not throw would leave an empty text to compare
        // against.
        ASSERT_FALSE(expected.empty());
        try {
            TextOf(bad);
            ADD_FAILURE() << "no error for ill-formed text";
        } catch (const nlohmann::json::type_error& e) {
            // Compares contents, not pointers, because expected is a std::string.
            EXPECT_EQ(e.what(), expected);
        }
    }

    // Member names need the same escaping as values: this one holds a quote, a backslash and a
    // newline.
    struct Named {
        void Write(QM::JsonOut& out) const { out.Add("a\"b\\\n", 1); }
    };
    EXPECT_EQ(QM::JsonOut::Text(Named{}), R"({"a\"b\\\n":1})");
}

TEST(RecordWriter, NumbersListsAndFreeJsonAreWrittenAsNlohmannDumpsThem) {
    // JSON has no NaN or infinity, and nlohmann-json dumps both as null, so the writer has to do
    // the same. Negative zero must keep its sign.
    for (double d : {0.0, -0.0, 1.0, 0.1, 1e20, 1e-7, 123456.789, std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(TextOf(d), DumpOf(d)) << d;
    EXPECT_EQ(TextOf(std::numeric_limits<std::int64_t>::min()),
              DumpOf(std::numeric_limits<std::int64_t>::min()));
    // This value does not fit a signed 64-bit integer, so unsigned numbers must not pass through a
    // signed type on the way.
    EXPECT_EQ(TextOf(std::numeric_limits<std::uint64_t>::max()),
              DumpOf(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(TextOf(-7), R"({"v":-7})");

    // A float as its shortest text.
    struct FloatCase {
        // Floats have written-out expectations because nlohmann::json stores numbers as double:
        // 0.1f widened to double would dump as 0.10000000149011612, not 0.1.
        float value;
        const char* expected;
    };
    for (const FloatCase& c :
         {FloatCase{1.21f, R"({"v":1.21})"}, FloatCase{0.1f, R"({"v":0.1})"}, FloatCase{2.0f, R"({"v":2.0})"},
          FloatCase{3.4e38f, R"({"v":3.4e+38})"}, FloatCase{1e-45f, R"({"v":1e-45})"}})
        EXPECT_EQ(TextOf(c.value), c.expected);

    // An empty list is written as [], not as null, which is kept for missing values.
    EXPECT_EQ(TextOf(std::vector<int>{}), R"({"v":[]})");
    EXPECT_EQ(TextOf(std::vector<std::optional<std::string>>{"x", std::nullopt}), R"({"v":["x",null]})");
    // The elements of std::vector<bool> are proxy objects, not bools, and must still come out as
    // true or false.
    EXPECT_EQ(TextOf(std::vector<std::vector<bool>>{{true}, {}}), R"({"v":[[true],[]]})");

    // Free JSON keeps its own (sorted) member order.
    const nlohmann::json free = {{"b", 1}, {"a", {1.5, "é", nullptr}}};
    EXPECT_EQ(TextOf(free), R"({"v":{"a":[1.5,"é",null],"b":1}})");
    // An ordered_json keeps insertion order, so "b" stays ahead of "a" here, unlike in the case
    // above.
    EXPECT_EQ(TextOf(nlohmann::ordered_json{{"b", 1}, {"a", 2}}), R"({"v":{"b":1,"a":2}})");
}

TEST(RecordWriter, QueryValueForms) {
    // Each case calls Add in its own lambda, so the static type of the argument picks the value
    // form under test.
    struct Case {
        const char* what;
        std::function<void(QM::QueryOut&)> add;
        std::string expected;
    };
    // Each pair ends in "&", the last one too, and null and empty text look the same. The literal
    // case matters because a const char* converts to bool more readily than to std::string, which
    // would give "t=True&".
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
        // A new writer for each case, since the text accumulates over calls to Add.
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
        // Called last so that "random" follows the record's own pairs.
        BaseRequest::WriteQuery(out);
    }
};

TEST(RecordWriter, QueryOfARecordPutsTheInheritedRandomLast) {
    ListQuery r;
    QM::QueryOut q;
    r.WriteQuery(q);
    // The expected text takes "random" from the record, as this test does not set it.
    EXPECT_EQ(q.Text(), "paymentType=Wechat&assetType=0&costAssetType=GOLD&random=" + r.random + "&");
}

} // namespace
