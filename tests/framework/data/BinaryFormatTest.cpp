/*
 * Round-trips records through BinaryWriter::Encode and BinaryReader::Decode, pins the exact bytes
 * of one record, and feeds the reader damaged input that has to end in FormatError. The record
 * types describe their fields in one Serialize template used for both directions, so the order
 * inside it is the order in the stream. Encoded data is a header (magic, format version, body
 * length, CRC-32 of the body) followed by a body in which each shared object is a numbered
 * reference. Tests that need one fault inside the body build it with the writer's primitives, then
 * either read it with a bare BinaryReader or wrap it with Frame so that the header still matches.
 * Tests that form Node cycles cut them with BreakChain.
 */
#include "framework/data/BinaryReader.h"
#include "framework/data/BinaryWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using FormatError = BinaryReader::FormatError;

struct Point {
    int x = 0;
    int y = 0;
    template <class Archive> void Serialize(Archive& ar) { ar(x, y); }
    bool operator==(const Point&) const = default;
};

// The fixed 32-bit type and the negative enumerator let the round trip show that the sign of an
// enum survives.
enum class Mood : std::int32_t { Calm = 1, Grumpy = -7 };

// Some members stay at their defaults in the test on purpose: empty, nullText and noNumber check
// the empty and absent forms beside their filled counterparts.
struct AllTypes {
    bool flag = false;
    std::int8_t tiny = 0;
    std::uint16_t small = 0;
    std::int32_t int32 = 0;
    std::int64_t int64 = 0;
    std::uint64_t uint64 = 0;
    Mood mood = Mood::Calm;
    float nan = 0;
    float negativeZero = 0;
    float infinity = 0;
    double precise = 0;
    std::string text;
    std::string empty;
    std::optional<std::string> nullText;
    std::optional<std::string> emptyText;
    std::optional<int> noNumber;
    std::optional<int> number;
    engine::DateTime date;
    std::vector<std::vector<int>> nested;
    std::map<int, std::string> names;
    std::unordered_map<int, int> counts;
    std::vector<Point> points;
    std::vector<bool> bits;

    template <class Archive> void Serialize(Archive& ar) {
        // Two calls continue one stream, so this split has no effect on the bytes; moving a field
        // between or within them does.
        ar(flag, tiny, small, int32, int64, uint64, mood, nan, negativeZero, infinity, precise);
        ar(text, empty, nullText, emptyText, noNumber, number, date, nested, names, counts, points, bits);
    }
};

// A node can point back to an earlier one, which makes it usable for lists, cycles and deep
// nesting alike.
struct Node {
    int value = 0;
    std::shared_ptr<Node> next;
    template <class Archive> void Serialize(Archive& ar) { ar(value, next); }
};

// Reaches Node objects by two routes, list and pick, so that identity can be checked across
// fields. The Point pointer adds a second pointee type drawing on the same reference numbers.
struct Holder {
    std::vector<std::shared_ptr<Node>> list;
    std::shared_ptr<Node> pick;
    std::shared_ptr<Node> none;
    std::shared_ptr<Point> point;
    template <class Archive> void Serialize(Archive& ar) { ar(list, pick, none, point); }
};

// The same record in two schema versions: version 2 appended `added`.
struct RecordV1 {
    int kept = 0;
    std::string name;
    template <class Archive> void Serialize(Archive& ar) { ar(kept, name); }
};
struct RecordV2 {
    // A record without this constant, such as RecordV1, is written as version 1.
    static constexpr std::uint16_t kSchemaVersion = 2;
    int kept = 0;
    std::string name;
    // A default other than zero lets a test tell "left alone by the reader" from "read as zero".
    int added = 7;
    template <class Archive> void Serialize(Archive& ar) {
        ar(kept, name);
        // While reading, Version() is the version found in the data. For version 1 bytes the
        // condition is false and `added` keeps its 7; reading it regardless would run past the
        // fields that were written.
        if (ar.Version() >= 2) ar(added);
    }
};

// A record described by a free function instead of a member.
struct Plain {
    std::string label;
    float weight = 0;
};
// The reader and writer headers come before this declaration, so it is found through
// argument-dependent lookup and has to stay in the namespace of Plain.
template <class Archive> void Serialize(Archive& ar, Plain& p) { ar(p.label, p.weight); }

// The member defaults are the values spelled out in the hex of ByteLayoutIsStable, so changing a
// default, a type or the order here changes the expected bytes there.
struct Golden {
    std::int32_t n = -2;
    float f = 1.5f;
    std::optional<std::string> none;
    std::string t = "猫";
    engine::DateTime d{5, engine::DateTimeKind::Utc};
    std::map<int, int> m{{3, 4}};
    std::shared_ptr<Point> p = std::make_shared<Point>(Point{1, 2});
    // Members are initialized in declaration order, so p already holds its Point when q copies the
    // pointer. The body then contains the object once and a bare reference after it.
    std::shared_ptr<Point> q = p;
    template <class Archive> void Serialize(Archive& ar) { ar(n, f, none, t, d, m, p, q); }
};

// A record of another type than Point, for references of the wrong type.
struct Other {
    int a = 0;
    template <class Archive> void Serialize(Archive& ar) { ar(a); }
};

// The result may be null, because a null root decodes to a null pointer; callers assert it before
// dereferencing.
template <class T> std::shared_ptr<T> RoundTrip(const T& value) {
    return BinaryReader::Decode<T>(BinaryWriter::Encode(value));
}

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Taking each byte as unsigned keeps the shift non-negative: 0xFE gives index 15, then 14,
    // hence "fe". A signed char would turn it into a negative index.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// Plain bitwise CRC-32 (IEEE, reflected), independent of the library the format code uses.
std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a one bit is shifted out, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Takes each node's `next` out before stepping on, so a walk round a cycle ends at the first node
// already cut. For a -> b -> a it cuts a, cuts b, returns to a, finds null there and stops. Nodes
// are also released one at a time instead of through nested destructors, which matters for very
// long chains. A null start does nothing.
void BreakChain(const std::shared_ptr<Node>& start) {
    // Loaded cycles hold themselves alive; cut them so the leak checker stays quiet.
    std::shared_ptr<Node> n = start;
    while (n) n = std::exchange(n->next, nullptr);
}

TEST(BinaryFormatTest, EveryFieldTypeRoundTripsExactly) {
    AllTypes in;
    in.flag = true;
    // This and the following integers sit at or near the ends of their ranges, where a wrong width
    // or a lost sign would show.
    in.tiny = -128;
    in.small = 0xFFFF;
    in.int32 = std::numeric_limits<std::int32_t>::min();
    in.int64 = -1234567890123456789LL;
    in.uint64 = std::numeric_limits<std::uint64_t>::max();
    in.mood = Mood::Grumpy;
    in.nan = std::bit_cast<float>(0x7FC01234u); // a quiet NaN with a payload
    in.negativeZero = -0.0f;
    in.infinity = -std::numeric_limits<float>::infinity();
    in.precise = 0.1;
    // The explicit length lets the text carry an embedded zero byte; building it from the bare
    // literal would stop after the three bytes of the first character.
    in.text = std::string("猫\0cat", 6);
    in.emptyText = "";
    in.number = -5;
    // A leap day with an odd number of extra ticks and a kind other than Utc, so that rounding to
    // seconds or dropping the kind would be noticed.
    in.date = engine::DateTime(2024, 2, 29, 23, 59, 58, engine::DateTimeKind::Local).AddTicks(1234567);
    in.nested = {{}, {1, 2, 3}, {-4}};
    in.names = {{-1, "minus"}, {0, ""}, {42, "答案"}};
    in.counts = {{5, 50}, {6, 60}};
    in.points = {{1, 2}, {-3, 4}};
    // vector<bool> hands out proxies instead of bool references, so its elements cannot be bound
    // the way those of other vectors are.
    in.bits = {true, false, true};

    auto out = RoundTrip(in);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->flag);
    EXPECT_EQ(out->tiny, in.tiny);
    EXPECT_EQ(out->small, in.small);
    EXPECT_EQ(out->int32, in.int32);
    EXPECT_EQ(out->int64, in.int64);
    EXPECT_EQ(out->uint64, in.uint64);
    EXPECT_EQ(out->mood, Mood::Grumpy);
    // A NaN compares unequal even to itself, and negative zero compares equal to plain zero, so
    // both are checked by bit pattern.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out->nan), 0x7FC01234u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out->negativeZero), 0x80000000u);
    EXPECT_EQ(out->infinity, in.infinity);
    EXPECT_EQ(out->precise, 0.1);
    EXPECT_EQ(out->text, in.text);
    EXPECT_EQ(out->empty, "");
    // An absent text and an empty one are different values: the first is stored as the length
    // ffffffff, the second as length 0.
    EXPECT_FALSE(out->nullText.has_value());
    ASSERT_TRUE(out->emptyText.has_value());
    EXPECT_EQ(*out->emptyText, "");
    EXPECT_FALSE(out->noNumber.has_value());
    EXPECT_EQ(out->number, std::optional<int>(-5));
    EXPECT_EQ(out->date.Ticks(), in.date.Ticks());
    EXPECT_EQ(out->date.Kind(), engine::DateTimeKind::Local);
    EXPECT_EQ(out->nested, in.nested);
    EXPECT_EQ(out->names, in.names);
    EXPECT_EQ(out->counts, in.counts);
    EXPECT_EQ(out->points, in.points);
    EXPECT_EQ(out->bits, in.bits);
}

TEST(BinaryFormatTest, FreeSerializeFunctionIsUsed) {
    auto out = RoundTrip(std::vector<Plain>{{"a", 1.5f}, {"b", -2}});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 2u);
    // Checking the second element also shows that reading the first consumed exactly its own
    // bytes. The root here is a bare vector, not a record.
    EXPECT_EQ((*out)[1].label, "b");
    EXPECT_EQ((*out)[1].weight, -2.0f);
}

// Pins the byte layout: a change here makes every existing save file unreadable.
TEST(BinaryFormatTest, ByteLayoutIsStable) {
    // Numbers are little-endian, so -2 becomes feffffff. The first appearance of an object is its
    // number, its 16-bit schema version and its fields; a later appearance is the number alone.
    // Numbers are shared by all types: the root takes 1, so the Point gets 2.
    const std::string payload = "01000000"           // root: object 1
                                "0100"               // schema version 1
                                "feffffff"           // -2
                                "0000c03f"           // 1.5f
                                "ffffffff"           // null text
                                "03000000e78cab"     // "猫"
                                "050000000000000001" // ticks 5, Utc
                                "01000000"
                                "03000000"
                                "04000000" // {3: 4}
                                "02000000"
                                "0100"
                                "01000000"
                                "02000000"  // object 2: Point{1, 2}
                                "02000000"; // object 2 again

    std::string file = BinaryWriter::Encode(Golden{});
    // Stops here when there is no body, since substr throws for a start position past the end.
    ASSERT_GT(file.size(), BinaryWriter::kHeaderBytes);
    std::string body = file.substr(BinaryWriter::kHeaderBytes);
    EXPECT_EQ(Hex(body), payload);
    std::string header = "4c435356" // "LCSV"
                         "0100";    // format version 1
    std::uint32_t length = static_cast<std::uint32_t>(body.size());
    std::uint32_t crc = Crc32(body);
    // Appends both values low byte first. The body above is 64 bytes long, so the length part
    // reads 40000000; with the checksum after it, the header comes to 14 bytes.
    for (std::uint32_t v : {length, crc})
        for (int i = 0; i < 4; ++i) header += Hex(std::string(1, static_cast<char>((v >> (8 * i)) & 0xFF)));
    EXPECT_EQ(Hex(file.substr(0, BinaryWriter::kHeaderBytes)), header);
}

TEST(BinaryFormatTest, SharedReferencesKeepIdentityAndNulls) {
    Holder in;
    auto a = std::make_shared<Node>(Node{1, nullptr});
    auto b = std::make_shared<Node>(Node{2, nullptr});
    // The root is object 1, so a becomes 2 and b becomes 3. The list holds references 2, 3, 2 and
    // pick holds 3, which the reader must map back to the same two objects.
    in.list = {a, b, a};
    in.pick = b;

    auto out = RoundTrip(in);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->list.size(), 3u);
    EXPECT_EQ(out->list[0]->value, 1);
    EXPECT_EQ(out->list[1]->value, 2);
    EXPECT_EQ(out->list[0], out->list[2]);
    EXPECT_NE(out->list[0], out->list[1]);
    EXPECT_EQ(out->pick, out->list[1]);
    EXPECT_EQ(out->none, nullptr);
    EXPECT_EQ(out->point, nullptr);
    // One object, one change.
    out->pick->value = 99;
    EXPECT_EQ(out->list[1]->value, 99);
}

TEST(BinaryFormatTest, SharedObjectIsWrittenOnce) {
    auto big = std::make_shared<Node>(Node{7, nullptr});
    Holder once;
    once.list = {big};
    Holder many;
    // Both lists carry a count of the same width, so 49 further references at 4 bytes each, 196
    // bytes, are the whole difference.
    many.list = std::vector<std::shared_ptr<Node>>(50, big);
    // Each repeat costs one 4-byte reference, never a second copy of the object.
    EXPECT_EQ(BinaryWriter::Encode(many).size(), BinaryWriter::Encode(once).size() + 49 * 4);
}

TEST(BinaryFormatTest, CyclesSurvive) {
    auto a = std::make_shared<Node>(Node{1, nullptr});
    auto b = std::make_shared<Node>(Node{2, a});
    a->next = b;

    // Encoding the pointer makes node a itself the root object, so the link from b back to a is
    // written as reference 1. The reader meets that reference while still filling object 1, so it
    // has to register an object before reading its fields.
    std::string file = BinaryWriter::Encode(a);
    // Must follow the encoding, because it empties the `next` links that the bytes are made from.
    BreakChain(a);
    std::shared_ptr<Node> a2 = BinaryReader::Decode<Node>(file);
    ASSERT_TRUE(a2);
    EXPECT_EQ(a2->value, 1);
    ASSERT_TRUE(a2->next);
    EXPECT_EQ(a2->next->value, 2);
    EXPECT_EQ(a2->next->next, a2);
    BreakChain(a2);
}

TEST(BinaryFormatTest, NullRootDecodesAsNull) {
    std::string file = BinaryWriter::Encode(std::shared_ptr<Point>());
    // A null result means that null was stored; unreadable data throws instead.
    EXPECT_EQ(BinaryReader::Decode<Point>(file), nullptr);
}

TEST(BinaryFormatTest, OlderSchemaLoadsWithDefaultsNewerIsRefused) {
    // Only the version number tells the two layouts apart here, as nothing in the bytes names the
    // record type.
    auto upgraded = BinaryReader::Decode<RecordV2>(BinaryWriter::Encode(RecordV1{3, "old"}));
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->kept, 3);
    EXPECT_EQ(upgraded->name, "old");
    EXPECT_EQ(upgraded->added, 7);

    auto same = RoundTrip(RecordV2{4, "new", 11});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->added, 11);

    // Version 2 is above the 1 that RecordV1 knows. Its trailing field could not be interpreted,
    // so the reader refuses instead of dropping it.
    EXPECT_THROW(BinaryReader::Decode<RecordV1>(BinaryWriter::Encode(RecordV2{})), FormatError);
}

TEST(BinaryFormatTest, EveryTruncationAndEveryFlippedByteIsRefused) {
    Holder in;
    in.list = {std::make_shared<Node>(Node{1, nullptr})};
    in.pick = in.list[0];
    in.point = std::make_shared<Point>(Point{5, 6});
    const std::string file = BinaryWriter::Encode(in);
    // Proves that the untouched bytes decode, so each failure below comes from the damage alone.
    ASSERT_TRUE(BinaryReader::Decode<Holder>(file));

    for (std::size_t n = 0; n < file.size(); ++n)
        EXPECT_THROW(BinaryReader::Decode<Holder>(file.substr(0, n)), FormatError)
            << "first " << n << " bytes";
    for (std::size_t i = 0; i < file.size(); ++i) {
        std::string bad = file;
        // XOR with a nonzero mask changes the byte whatever its value; storing a fixed value could
        // leave it as it was.
        bad[i] = static_cast<char>(bad[i] ^ 0x10);
        EXPECT_THROW(BinaryReader::Decode<Holder>(bad), FormatError) << "byte " << i << " flipped";
    }
    EXPECT_THROW(BinaryReader::Decode<Holder>(file + "x"), FormatError);
}

TEST(BinaryFormatTest, HeaderFaultsAreRefused) {
    // Strips the header so that Frame can put a fresh, matching one on, after which each case
    // alters a single header byte.
    const std::string payload = BinaryWriter::Encode(Point{1, 2}).substr(BinaryWriter::kHeaderBytes);
    struct Case {
        const char* what;
        std::function<std::string()> file;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }},
        {"garbage", [] { return std::string("this is not a save file at all"); }},
        {"newer format",
         [&] {
             std::string f = BinaryWriter::Frame(payload);
             // Byte 4 is the low byte of the format version, right behind the four magic bytes.
             // The checksum covers only the body, so it still matches and cannot be what refuses
             // the file.
             f[4] = 2;
             return f;
         }},
        {"length beyond the cap",
         [&] {
             std::string f = BinaryWriter::Frame(payload);
             // Byte 9 is the top byte of the little-endian length. The 14-byte body then claims to
             // be 0x7F00000E bytes long.
             f[9] = static_cast<char>(0x7F);
             return f;
         }},
    };
    for (const Case& c : cases) EXPECT_THROW(BinaryReader::Decode<Point>(c.file()), FormatError) << c.what;
}

// Bare payloads built by hand, each with one fault the reader must refuse.
TEST(BinaryFormatTest, PayloadFaultsAreRefused) {
    // `build` writes only the bytes under test, `read` asks for the type that should choke on
    // them, and `message` is a fragment the error must contain, so a refusal for another reason
    // does not pass.
    struct Case {
        const char* what;
        std::function<void(BinaryWriter&)> build;
        std::function<void(BinaryReader&)> read;
        const char* message;
    };
    auto readInts = [](BinaryReader& r) {
        std::vector<int> v;
        r.Value(v);
    };
    auto readText = [](BinaryReader& r) {
        std::string s;
        r.Value(s);
    };
    auto readDate = [](BinaryReader& r) {
        engine::DateTime d;
        r.Value(d);
    };
    auto readNodeList = [](BinaryReader& r) {
        std::vector<std::shared_ptr<Node>> v;
        r.Value(v);
        for (auto& n : v) BreakChain(n);
    };
    const Case cases[] = {
        {"count over the cap", [](BinaryWriter& w) { w.WriteU32(BinaryWriter::kMaxCount + 1); }, readInts,
         "over the cap"},
        {"count beyond the bytes left",
         [](BinaryWriter& w) {
             // Three integers need 12 bytes but only 8 follow, so the count itself is refused
             // before an element is read.
             w.WriteU32(3);
             w.WriteU32(1);
             w.WriteU32(2);
         },
         readInts, "needs at least 12 bytes"},
        {"text over the cap", [](BinaryWriter& w) { w.WriteU32(BinaryWriter::kMaxTextBytes + 1); }, readText,
         "over the cap"},
        {"text beyond the bytes left",
         [](BinaryWriter& w) {
             // Claims 10 bytes of text while only 4 follow.
             w.WriteU32(10);
             w.WriteU32(0);
         },
         readText, "truncated"},
        {"null for a required text", [](BinaryWriter& w) { w.WriteNullText(); }, readText, "null text"},
        {"boolean byte 2", [](BinaryWriter& w) { w.WriteU8(2); },
         [](BinaryReader& r) {
             bool b;
             r.Value(b);
         },
         "boolean byte 2"},
        {"date kind 3",
         [](BinaryWriter& w) {
             // Zero ticks is a valid date, which leaves the kind byte as the only fault.
             w.WriteU64(0);
             w.WriteU8(3);
         },
         readDate, "date kind"},
        {"date ticks negative",
         [](BinaryWriter& w) {
             // All bits set, which is negative once the ticks are read as a signed number.
             w.WriteU64(static_cast<std::uint64_t>(-1));
             w.WriteU8(0);
         },
         readDate, "out of range"},
        {"date ticks past the end",
         [](BinaryWriter& w) {
             // The first value past the range. The cast comes before the addition so that the sum
             // is done in unsigned arithmetic.
             w.WriteU64(static_cast<std::uint64_t>(engine::DateTime::MaxTicks) + 1);
             w.WriteU8(0);
         },
         readDate, "out of range"},
        {"truncated integer", [](BinaryWriter& w) { w.WriteU16(1); },
         [](BinaryReader& r) {
             std::int32_t v;
             r.Value(v);
         },
         "truncated"},
        {"reference to an object not yet met", [](BinaryWriter& w) { w.WriteU32(2); },
         [](BinaryReader& r) {
             std::shared_ptr<Point> p;
             r.Value(p);
         },
         "not yet met"},
        {"back reference of another type",
         [](BinaryWriter& w) {
             // Object 1 is written as a Point, then named again where the reader expects an Other.
             // Handing it out would give a pointer of the wrong type.
             w.WriteU32(1);
             w(Point{1, 2});
             w.WriteU32(1);
         },
         [](BinaryReader& r) {
             std::shared_ptr<Point> p;
             std::shared_ptr<Other> o;
             r(p, o);
         },
         "another type"},
        {"key met twice",
         [](BinaryWriter& w) {
             // Two pairs, 1 to 10 and 1 to 20. Refusing them keeps the reader from silently
             // choosing one of the values.
             w.WriteU32(2);
             w(1, 10, 1, 20);
         },
         [](BinaryReader& r) {
             std::map<int, int> m;
             r.Value(m);
         },
         "twice"},
        {"schema version 0", [](BinaryWriter& w) { w(std::uint16_t{0}, 1, 2); },
         [](BinaryReader& r) {
             Point p;
             r.Value(p);
         },
         "schema version 0"},
        {"nesting deeper than the cap",
         [](BinaryWriter& w) {
             w.WriteU32(BinaryWriter::kMaxDepth + 5);
             // All nodes hang from the first list element, since each one's `next` opens the
             // following node; depth grows by one per pass. Each pass writes 10 bytes, so the
             // count in front is backed by enough data and the depth limit is what stops the
             // reader.
             for (int i = 0; i < BinaryWriter::kMaxDepth + 5; ++i) {
                 w.WriteU32(static_cast<std::uint32_t>(i + 1)); // a new node
                 w(std::uint16_t{1}, i);                        // its version and value; `next` follows
             }
             // Reference 0 is null and ends the chain.
             w.WriteU32(0);
         },
         readNodeList, "nested deeper"},
    };
    for (const Case& c : cases) {
        BinaryWriter w;
        c.build(w);
        // A bare reader starts directly at the payload, with no header to check.
        BinaryReader r(w.Bytes());
        // EXPECT_THROW would not give access to the message. An exception of another type escapes
        // this handler and fails the test through the framework.
        try {
            c.read(r);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(BinaryFormatTest, LeftoverBytesAfterTheRootAreRefused) {
    BinaryWriter w;
    w.WriteU32(1);
    w(Point{1, 2});
    w.WriteU8(0);
    // Frame computes length and checksum over the extra byte too, so the header agrees with the
    // body and only the check for unread bytes can object.
    EXPECT_THROW(BinaryReader::Decode<Point>(BinaryWriter::Frame(w.Bytes())), FormatError);
}

// Counts what a container asks for, to show that a refused count never reaches the allocator.
struct AllocationLog {
    // Counted in elements, not bytes, as allocate receives it.
    std::size_t largest = 0;
    std::size_t calls = 0;
};
template <class T> struct LoggingAllocator {
    using value_type = T;
    // A pointer, so that copies of the allocator made by the container report to the same log.
    AllocationLog* log;
    explicit LoggingAllocator(AllocationLog* l) : log(l) {}
    template <class U> LoggingAllocator(const LoggingAllocator<U>& o) : log(o.log) {}
    T* allocate(std::size_t n) {
        ++log->calls;
        log->largest = std::max(log->largest, n);
        // The request is logged first, so a refused block still shows up in the log.
        if (n > (1u << 20)) throw std::bad_alloc(); // never try a huge block for real
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    // Equal logs mean that memory obtained through one allocator may be released through the
    // other, which lets containers move storage between them.
    template <class U> bool operator==(const LoggingAllocator<U>& o) const { return log == o.log; }
};

TEST(BinaryFormatTest, RefusedCountAllocatesNothing) {
    // The first count is within the cap, so only the comparison with the 12 bytes that follow can
    // refuse it; the other two exceed the cap.
    for (std::uint32_t claimed : {BinaryWriter::kMaxCount, BinaryWriter::kMaxCount + 1, 0xFFFFFFFFu}) {
        BinaryWriter w;
        w.WriteU32(claimed);
        w(1, 2, 3);
        AllocationLog log;
        LoggingAllocator<std::int32_t> alloc(&log);
        std::vector<std::int32_t, LoggingAllocator<std::int32_t>> v(alloc);
        BinaryReader r(w.Bytes());
        EXPECT_THROW(r.Value(v), FormatError) << claimed;
        EXPECT_EQ(log.calls, 0u) << claimed;
    }

    // A list whose elements are mostly larger than their smallest encoding still reads with bounded
    // reserves.
    std::vector<Point> many(5000, Point{1, 2});
    BinaryWriter w;
    w(many);
    AllocationLog log;
    LoggingAllocator<Point> alloc(&log);
    std::vector<Point, LoggingAllocator<Point>> v(alloc);
    BinaryReader r(w.Bytes());
    r.Value(v);
    ASSERT_EQ(v.size(), 5000u);
    EXPECT_EQ(v[4999], (Point{1, 2}));
    // 8192 is the next power of two above 5000, so growth by doubling fits within the bound.
    EXPECT_LE(log.largest, 8192u);
}

// The writer reports these as std::length_error, while FormatError is kept for data being read.
// Without the writer's check, a save could succeed and then never load.
TEST(BinaryFormatTest, WriterRefusesWhatTheReaderWould) {
    struct Case {
        const char* what;
        std::function<void()> encode;
    };
    const Case cases[] = {
        {"text over the cap",
         [] { BinaryWriter::Encode(std::string(BinaryWriter::kMaxTextBytes + 1, 'x')); }},
        {"list over the cap",
         [] { BinaryWriter::Encode(std::vector<std::uint8_t>(BinaryWriter::kMaxCount + 1)); }},
        {"nesting deeper than the cap",
         [] {
             auto head = std::make_shared<Node>();
             auto tail = head;
             // The inner assignment links the new node to the old tail, then the outer one moves
             // tail onto it. With head, the chain has kMaxDepth + 6 nodes.
             for (int i = 0; i < BinaryWriter::kMaxDepth + 5; ++i)
                 tail = tail->next = std::make_shared<Node>();
             try {
                 BinaryWriter::Encode(head);
             } catch (...) {
                 // The chain is cut on the failing path as well, then the exception is passed on
                 // for EXPECT_THROW to see.
                 BreakChain(head);
                 throw;
             }
             BreakChain(head);
         }},
    };
    for (const Case& c : cases) EXPECT_THROW(c.encode(), std::length_error) << c.what;
}

} // namespace
