/*
 * Checks how JSON members are read into C++ structs through ReadFields overloads that pair each
 * member name with its target. ReadJson gets a parsed document, a target and a name matching mode,
 * and the tests then inspect the fields or the FieldError it throws. Two small record types act as
 * targets, with defaults that mostly reveal whether a field was written or left alone. One holds a
 * list of the other, so a single document can go through both overloads.
 */
#include "engine/io/JsonFields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::json::FieldError;
using engine::json::Fields;
using engine::json::Names;
using engine::json::ReadJson;
using nlohmann::json;
using ::testing::HasSubstr;

namespace fieldstest {

// id, name and weight start at values that differ from 0 and the empty string, so a skipped field
// can be told from one that was reset.
struct Row {
    int id = -1;
    std::string name = "unset";
    float weight = -1;
    bool on = false;
};

// Argument-dependent lookup finds this overload from inside ReadJson, so it has to stay in the
// same namespace as Row.
void ReadFields(Fields& f, Row& r) {
    f.Read("id", r.id).Read("name", r.name).Read("weight", r.weight).Read("on", r.on);
}

// codes starts with two elements so that a skipped or failed read can be told from one that
// emptied the list. rows holds pointers, so reading it has to create a Row for each element.
struct Table {
    std::string title = "default";
    std::vector<std::shared_ptr<Row>> rows;
    std::vector<int> codes{7, 8};
    json extra;
};

void ReadFields(Fields& f, Table& t) {
    f.Read("title", t.title).Read("rows", t.rows).Read("codes", t.codes).Read("extra", t.extra);
}

} // namespace fieldstest

using fieldstest::Row;
using fieldstest::Table;

TEST(JsonFieldsTest, NamesMatchExactlyOrIgnoringCaseWithTheExactMemberWinning) {
    struct Case {
        const char* text;
        Names match;
        int expected;
    };
    // An expected -1 is Row's default and means that no member matched, which is not an error. The
    // idx case shows that a longer name sharing the first letters doesn't count as a match.
    const Case cases[] = {
        {R"({"id": 1})", Names::Exact, 1},
        {R"({"ID": 2})", Names::Exact, -1},
        {R"({"ID": 2})", Names::IgnoreCase, 2},
        {R"({"Id": 3, "id": 4})", Names::IgnoreCase, 4}, // the exact spelling wins wherever it stands
        {R"({"idx": 7})", Names::IgnoreCase, -1},
    };
    for (const Case& c : cases) {
        Row r;
        ReadJson(json::parse(c.text), r, c.match);
        EXPECT_EQ(r.id, c.expected) << c.text;
    }
}

TEST(JsonFieldsTest, NumbersReadIntoTextBecomeTheirDecimalText) {
    struct Case {
        json value;
        std::string expected;
    };
    // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if it
    // passed through a signed integer. 0.1 needs the shortest text that reads back the same, since
    // 17 digits would give 0.10000000000000001.
    const Case cases[] = {
        {json(3866), "3866"}, {json(-12), "-12"},
        {json(0), "0"},       {json(18446744073709551615ull), "18446744073709551615"},
        {json(1.5), "1.5"},   {json(0.1), "0.1"},
        {json("112"), "112"}, {json(""), ""},
    };
    for (const Case& c : cases) {
        Row r;
        // A braced list made up of pairs that start with a string becomes a JSON object, here with
        // the single member name.
        ReadJson(json{{"name", c.value}}, r, Names::Exact);
        EXPECT_EQ(r.name, c.expected) << c.value.dump();
    }
}

TEST(JsonFieldsTest, NullAndMissingMembersKeepDefaultsAndUnknownMembersAreIgnored) {
    Table t;
    t.rows.push_back(std::make_shared<Row>());
    ReadJson(json::parse(R"({"title": null, "rows": null, "unknown": [1, {"x": 2}], "extra": null})"), t,
             Names::Exact);
    EXPECT_EQ(t.title, "default");
    ASSERT_EQ(t.rows.size(), 1u); // a null list keeps what was there
    // codes is absent from the document, whereas rows is present as null; both keep their
    // contents.
    EXPECT_EQ(t.codes, (std::vector<int>{7, 8}));
    // A default json value is null already, so this holds whether the null was stored or skipped.
    EXPECT_TRUE(t.extra.is_null());

    Row r;
    ReadJson(json::parse(R"({"id": 4, "name": null, "weight": null, "color": "red"})"), r, Names::Exact);
    EXPECT_EQ(r.id, 4);
    EXPECT_EQ(r.name, "unset");
    EXPECT_EQ(r.weight, -1);
}

TEST(JsonFieldsTest, NestedListsOfRecordsAndScalarsAndUntypedValuesAreRead) {
    Table t;
    // The inner records vary their spelling too, so the matching mode has to be handed down from
    // the table to its rows.
    ReadJson(json::parse(R"({"Title": "cats", "ROWS": [{"Id": 1, "Name": 3061, "Weight": 1.25, "On": true},
                                                        {"id": 2, "name": "b"}],
                             "codes": [3, "4", 5.0], "Extra": {"k": [1]}})"),
             t, Names::IgnoreCase);
    EXPECT_EQ(t.title, "cats");
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0]->id, 1);
    EXPECT_EQ(t.rows[0]->name, "3061");
    EXPECT_FLOAT_EQ(t.rows[0]->weight, 1.25f);
    EXPECT_TRUE(t.rows[0]->on);
    EXPECT_EQ(t.rows[1]->name, "b");
    EXPECT_EQ(t.rows[1]->weight, -1); // defaults of a fresh row
    // List elements convert like plain fields: the text 4 and the number 5.0 both become integers.
    EXPECT_EQ(t.codes, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(t.extra, json::parse(R"({"k": [1]})"));
}

TEST(JsonFieldsTest, ScalarConversionsAcceptOnlyWhatTheyCanRepresent) {
    struct Case {
        const char* member;
        json value;
        bool ok;
    };
    // -2147483648 is the lowest int and fits, while 2147483648 is one above the highest.
    // 4294967296.0 is a whole number, but keeping just its low 32 bits would give 0, so the range
    // has to be checked before converting. 1e300 is finite as a double and still too large for a
    // float.
    const Case cases[] = {
        {"id", json(5), true},
        {"id", json(5.0), true},
        {"id", json(" 12 "), true},
        {"id", json("+3"), true},
        {"id", json(-2147483648ll), true},
        {"id", json(5.5), false},
        {"id", json(2147483648ll), false},
        {"id", json(4294967296.0), false},
        {"id", json("1x"), false},
        {"id", json(""), false},
        {"id", json(true), false},
        {"weight", json(2), true},
        {"weight", json("1.5"), true},
        {"weight", json("1,5"), false},
        {"weight", json("nan"), false},
        {"weight", json(1e300), false},
        {"on", json(true), true},
        {"on", json("False"), true},
        {"on", json(1), false},
        {"name", json(false), false},
        {"name", json::array(), false},
        {"name", json::object(), false},
    };
    for (const Case& c : cases) {
        Row r;
        json doc{{c.member, c.value}};
        if (c.ok)
            EXPECT_NO_THROW(ReadJson(doc, r, Names::Exact)) << doc.dump();
        else
            EXPECT_THROW(ReadJson(doc, r, Names::Exact), FieldError) << doc.dump();
    }
}

TEST(JsonFieldsTest, ErrorsNameTheLocationAndTheOffendingValue) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The location starts with the name given to ReadJson, then adds members with dots and list
    // positions counted from 0: inner, rows, [1] and name give inner.rows[1].name. A null list
    // element is an error, unlike a null member. Whole messages are compared, so rewording one
    // means changing it here as well.
    const Case cases[] = {
        {R"({"rows": [{"id": 1}, {"name": [2]}]})", "inner.rows[1].name: expected text, got a list"},
        {R"({"rows": [{"id": 1}, null]})", "inner.rows[1]: expected a value, got null"},
        {R"({"rows": {"id": 1}})", "inner.rows: expected a list, got an object"},
        {R"({"rows": [3]})", "inner.rows[0]: expected an object, got the number 3"},
        {R"({"codes": [1, "two"]})", "inner.codes[1]: expected an integer, got text \"two\""},
    };
    for (const Case& c : cases) {
        Table t;
        try {
            ReadJson(json::parse(c.text), t, Names::Exact, "inner");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const FieldError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    Row r;
    // Without a name for the root, the location reads (top level).
    EXPECT_THAT(
        [&] { ReadJson(json::array({1}), r, Names::Exact); },
        ::testing::ThrowsMessage<FieldError>(HasSubstr("(top level): expected an object, got a list")));
}

TEST(JsonFieldsTest, AFailedListReadLeavesTheFieldUntouched) {
    Table t;
    // Two elements convert before the third fails, so a reader that appended straight to the field
    // would leave 1 and 2 behind.
    EXPECT_THROW(ReadJson(json::parse(R"({"codes": [1, 2, "x"]})"), t, Names::Exact), FieldError);
    EXPECT_EQ(t.codes, (std::vector<int>{7, 8}));
}
