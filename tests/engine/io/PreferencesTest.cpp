/*
 * Exercises the preference store against a real SQLite file in a scratch folder: typed values, odd
 * keys, persistence, recovery from an unusable database and the fallback to memory. The fixture
 * owns one store on one folder, and a test calls Reopen to drop that store and read back what
 * reached the disk. Two parameterized suites build on the fixture: one runs a setter and checks
 * the getters before and after a reopen, the other plants a bad database while the store is
 * closed. Captured log output lets the tests check which errors were reported as well as which
 * values came back.
 */
#include "engine/io/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

using engine::DataFolder;
using engine::Preferences;
using testing_support::LogCapture;
using testing_support::ScratchDir;
using testing_support::WriteRaw;
namespace fs = std::filesystem;

namespace {

// Stream-buffer iterators copy the bytes unformatted, so whitespace and zero bytes survive for an
// exact comparison. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PreferencesTest : public ::testing::Test {
  protected:
    // A fresh store on the scratch folder, as a new run would open it.
    void Reopen() {
        // The old store has to go first: a plain assignment would construct the new one while the
        // old one still existed, and two stores would briefly share the folder.
        prefs_.reset();
        prefs_ = std::make_unique<Preferences>(folder_);
    }
    Preferences& prefs() { return *prefs_; }
    fs::path File(const char* name) const { return scratch_.Path() / name; }

    // Declaration order matters here: the folder is built from the scratch path and the store from
    // the folder. Destruction runs the other way, so the store is gone before its directory is.
    ScratchDir scratch_;
    DataFolder folder_{scratch_.Path()};
    std::unique_ptr<Preferences> prefs_ = std::make_unique<Preferences>(folder_);
    LogCapture log_;
};

// Two runtimes in turn use the same folder, and the inner block ends the first before the second
// starts, so the second can only know the values from disk.
TEST_F(PreferencesTest, ValuesSurviveARestartOfTheRuntime) {
    const std::string chinese = "当前玩家连续签到次数";
    {
        engine::Runtime rt({scratch_.Path()});
        // The fixture's own store already exists on this folder, so this also shows that
        // constructing a store creates no file.
        EXPECT_FALSE(fs::exists(File("prefs.sqlite"))) << "opened before first use";
        rt.Prefs().SetInt("QMARCHIVE_HAS_VIDEO", 1);
        rt.Prefs().SetFloat("volume", 0.75f);
        rt.Prefs().SetString(chinese, "七天");
        rt.Prefs().SetInt("overwritten", 1);
        rt.Prefs().SetInt("overwritten", 2);
        rt.Prefs().SetInt("deleted", 5);
        rt.Prefs().DeleteKey("deleted");
        rt.Prefs().Save();
        // Checked while the first runtime is still alive, because SQLite normally removes the log
        // file when the last connection closes.
        EXPECT_TRUE(fs::exists(File("prefs.sqlite-wal"))) << "expected write-ahead logging";
    }
    engine::Runtime rt({scratch_.Path()});
    EXPECT_EQ(rt.Prefs().GetInt("QMARCHIVE_HAS_VIDEO"), 1);
    EXPECT_EQ(rt.Prefs().GetFloat("volume"), 0.75f);
    EXPECT_EQ(rt.Prefs().GetString(chinese), "七天");
    EXPECT_EQ(rt.Prefs().GetInt("overwritten"), 2);
    EXPECT_FALSE(rt.Prefs().HasKey("deleted"));
    EXPECT_FALSE(rt.Prefs().InMemoryOnly());
    EXPECT_EQ(log_.Count(engine::LogType::Error), 0u);
}

// Both stores are open on one database and Save is not called. A write must therefore be committed
// when the setter returns, and a reader must not answer from a stale copy of its own.
TEST_F(PreferencesTest, EveryWriteIsVisibleToAnotherStoreAtOnce) {
    Preferences other(folder_);
    prefs().SetString("token", "abc");
    EXPECT_EQ(other.GetString("token"), "abc");
    other.SetInt("count", 3);
    EXPECT_EQ(prefs().GetInt("count"), 3);
    prefs().DeleteAll();
    EXPECT_FALSE(other.HasKey("token"));
}

TEST_F(PreferencesTest, DeleteAllEmptiesTheStoreForGood) {
    // One key of each type, so that a clear which missed one kind of value would show.
    prefs().SetInt("a", 1);
    prefs().SetFloat("b", 2);
    prefs().SetString("c", "3");
    prefs().DeleteAll();
    for (const char* k : {"a", "b", "c"}) EXPECT_FALSE(prefs().HasKey(k)) << k;

    // A write after the clear shows that the store stays usable, and the reopen that the deletions
    // were stored too and do not come back.
    prefs().SetInt("after", 9);
    Reopen();
    for (const char* k : {"a", "b", "c"}) EXPECT_FALSE(prefs().HasKey(k)) << k;
    EXPECT_EQ(prefs().GetInt("after"), 9);
}

// What every getter answers for one key after `set` ran (nullptr: nothing set).
struct TypeCase {
    const char* name;
    // Left empty by the case that stores nothing, so it must be tested before it is called.
    std::function<void(Preferences&)> set;
    // Presence does not depend on type: a stored string gives true here although GetInt and
    // GetFloat answer with their defaults.
    bool has;
    int asInt;         // GetInt(key, 7)
    // A NaN here means that the getter must return some NaN.
    float asFloat;     // GetFloat(key, 1.5f)
    std::string asStr; // GetString(key, "def")
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class PreferencesTypeTest : public PreferencesTest, public ::testing::WithParamInterface<TypeCase> {};

// The defaults 7, 1.5f and "def" are values that no case stores, so a default can be told from a
// stored value. With 42 stored as an int, the answers are true, 42, 1.5f and "def".
void ExpectAnswers(Preferences& p, const TypeCase& c) {
    EXPECT_EQ(p.HasKey("k"), c.has);
    EXPECT_EQ(p.GetInt("k", 7), c.asInt);
    float f = p.GetFloat("k", 1.5f);
    // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct answer.
    if (std::isnan(c.asFloat)) {
        EXPECT_TRUE(std::isnan(f)) << f;
    } else {
        EXPECT_EQ(f, c.asFloat);
    }
    EXPECT_EQ(p.GetString("k", "def"), c.asStr);
}

// The same answers are required twice, first from the store that took the write and then from a
// new one, so a type lost on the way to disk shows in the second round.
TEST_P(PreferencesTypeTest, GettersAnswerOnlyForTheirOwnType) {
    const auto& c = GetParam();
    if (c.set) c.set(prefs());
    ExpectAnswers(prefs(), c);
    Reopen();
    ExpectAnswers(prefs(), c);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The cases sit at the edges where types blur. Zero and the empty string must count as present,
// 3.0f must not turn into an int, and "12" must not be parsed as one. 1e-45f rounds to the
// smallest subnormal float, and NaN needs care because SQLite stores a NaN double as NULL. The
// last case writes "K" and reads "k", so keys are case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesTypeTest,
    ::testing::Values(
        TypeCase{"Absent", nullptr, false, 7, 1.5f, "def"},
        TypeCase{"Int", [](Preferences& p) { p.SetInt("k", 42); }, true, 42, 1.5f, "def"},
        TypeCase{"IntZero", [](Preferences& p) { p.SetInt("k", 0); }, true, 0, 1.5f, "def"},
        TypeCase{"IntMin", [](Preferences& p) { p.SetInt("k", INT_MIN); }, true, INT_MIN, 1.5f, "def"},
        TypeCase{"IntMax", [](Preferences& p) { p.SetInt("k", INT_MAX); }, true, INT_MAX, 1.5f, "def"},
        TypeCase{"Float", [](Preferences& p) { p.SetFloat("k", 1.2345f); }, true, 7, 1.2345f, "def"},
        TypeCase{"FloatWhole", [](Preferences& p) { p.SetFloat("k", 3.0f); }, true, 7, 3.0f, "def"},
        TypeCase{"FloatTiny", [](Preferences& p) { p.SetFloat("k", 1e-45f); }, true, 7, 1e-45f, "def"},
        TypeCase{"FloatInfinite", [](Preferences& p) { p.SetFloat("k", -kInf); }, true, 7, -kInf, "def"},
        TypeCase{"FloatNaN", [](Preferences& p) { p.SetFloat("k", kNaN); }, true, 7, kNaN, "def"},
        TypeCase{"String", [](Preferences& p) { p.SetString("k", "12"); }, true, 7, 1.5f, "12"},
        TypeCase{"EmptyString", [](Preferences& p) { p.SetString("k", std::string_view()); }, true, 7, 1.5f,
                 ""},
        TypeCase{"IntReplacedByString",
                 [](Preferences& p) {
                     // A key holds one value of one type: after the second write GetInt gives its
                     // default 7, not the earlier 5.
                     p.SetInt("k", 5);
                     p.SetString("k", "five");
                 },
                 true, 7, 1.5f, "five"},
        TypeCase{"StringReplacedByFloat",
                 [](Preferences& p) {
                     p.SetString("k", "x");
                     p.SetFloat("k", 0.5f);
                 },
                 true, 7, 0.5f, "def"},
        TypeCase{"Deleted",
                 [](Preferences& p) {
                     p.SetInt("k", 5);
                     p.DeleteKey("k");
                 },
                 false, 7, 1.5f, "def"},
        TypeCase{"OtherKeyOnly", [](Preferences& p) { p.SetInt("K", 5); }, false, 7, 1.5f, "def"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, KeysAndTextsAreStoredVerbatim) {
    // Keys full of quotes, SQL text, wildcards, invalid UTF-8 or 5000 characters must be treated
    // as plain data. The explicit length 3 keeps the zero byte inside the third key; cut at that
    // byte, it would collide with "a".
    const std::vector<std::string> keys = {
        "",
        "a",
        std::string("a\0b", 3),
        "it's",
        "\"quoted\"",
        "'; DROP TABLE prefs; --",
        "x') ; DELETE FROM prefs WHERE ('1'='1",
        "%_*?",
        " Level_Big_Open",
        "当前玩家观看广告次数",
        "GameBubble__73_5",
        "\xff\xfe not utf-8",
        std::string(5000, 'k'),
    };
    // Each value carries its key and index, so mixed-up keys are noticed: "it's" at index 3 holds
    // "it's|3".
    for (std::size_t i = 0; i < keys.size(); ++i)
        prefs().SetString(keys[i], keys[i] + "|" + std::to_string(i));
    // Removes exactly one entry. A key compared only up to its zero byte, or as a pattern, would
    // take others with it, and the loop below would find them missing.
    prefs().DeleteKey("a");

    Reopen();
    // A default-constructed view has no data pointer; it still names the empty key.
    EXPECT_EQ(prefs().GetString(std::string_view(), "missing"), "|0");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key #" + std::to_string(i));
        if (keys[i] == "a") {
            EXPECT_FALSE(prefs().HasKey(keys[i]));
            continue;
        }
        EXPECT_EQ(prefs().GetString(keys[i], "missing"), keys[i] + "|" + std::to_string(i));
    }
}

// Files that cannot serve as the database, each made by `make` in the folder.
struct DamageCase {
    const char* name;
    // Runs while the fixture's store is closed.
    std::function<void(const fs::path& folder)> make;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class PreferencesDamageTest : public PreferencesTest, public ::testing::WithParamInterface<DamageCase> {};

// The bytes of the database and its log are recorded before the reopen, since recovery moves both
// files. Where a folder stands in place of the file, there is nothing to compare and only the
// existence of the moved entry is checked.
TEST_P(PreferencesDamageTest, UnusableDatabaseIsMovedAsideAndAFreshOneStarts) {
    prefs_.reset();
    GetParam().make(scratch_.Path());
    const bool wasFile = fs::is_regular_file(File("prefs.sqlite"));
    const std::string before = wasFile ? ReadRaw(File("prefs.sqlite")) : std::string();
    const bool hadWal = fs::exists(File("prefs.sqlite-wal"));
    const std::string walBefore = hadWal ? ReadRaw(File("prefs.sqlite-wal")) : std::string();

    Reopen();
    // The damaged-pages case had stored 1 under this key, so -1 shows that nothing is carried over
    // from the old database.
    EXPECT_EQ(prefs().GetInt("old", -1), -1);
    prefs().SetInt("new", 1);
    EXPECT_FALSE(prefs().InMemoryOnly());
    EXPECT_TRUE(log_.Contains("prefs.sqlite.corrupt", engine::LogType::Error));

    ASSERT_TRUE(fs::exists(File("prefs.sqlite.corrupt")));
    if (wasFile) {
        // A plain comparison inside EXPECT_TRUE keeps thousands of binary bytes out of the failure
        // message.
        EXPECT_TRUE(ReadRaw(File("prefs.sqlite.corrupt")) == before)
            << "moved file differs from the original";
    }
    // The suffix follows the new name, giving "prefs.sqlite.corrupt-wal", which is where SQLite
    // looks for the log of a database called "prefs.sqlite.corrupt".
    if (hadWal) {
        EXPECT_TRUE(ReadRaw(File("prefs.sqlite.corrupt-wal")) == walBefore) << "moved log differs";
    }

    // The fresh database is a real one: it keeps its values across a reopen without another complaint.
    log_.Clear();
    Reopen();
    EXPECT_EQ(prefs().GetInt("new"), 1);
    EXPECT_EQ(log_.Count(engine::LogType::Error), 0u);
}

// Builds a valid database and then spoils only its inside, so the file header still looks right.
// 300 values of 200 bytes come to about 60,000 bytes, well past the damaged range.
void FillAndDamagePages(const fs::path& folder) {
    {
        DataFolder f(folder);
        Preferences p(f);
        for (int i = 0; i < 300; ++i) p.SetString("old" + std::to_string(i), std::string(200, 'v'));
        p.SetInt("old", 1);
    }
    // Closing the last connection has moved everything into the main file; wreck a page in the middle.
    std::fstream file(folder / "prefs.sqlite", std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites bytes 12288 to 16383, the fourth page at a page size of 4096. Opening for both
    // reading and writing keeps the rest of the file, where output alone would truncate it.
    file.seekp(4096 * 3);
    const std::string junk(4096, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesDamageTest,
    ::testing::Values(DamageCase{"ShortGarbage",
                                 [](const fs::path& d) { WriteRaw(d / "prefs.sqlite", "not a database"); }},
                      DamageCase{"LongGarbageWithCompanions",
                                 [](const fs::path& d) {
                                     WriteRaw(d / "prefs.sqlite", std::string(10000, '\x13'));
                                     WriteRaw(d / "prefs.sqlite-wal", std::string(3000, '\x77'));
                                     // The target name is already taken, so the byte comparison in
                                     // the test passes only if the newly moved file replaces this
                                     // one.
                                     WriteRaw(d / "prefs.sqlite.corrupt", "an earlier casualty");
                                 }},
                      DamageCase{"DamagedPages", FillAndDamagePages},
                      DamageCase{"ForeignTableLayout",
                                 [](const fs::path& d) {
                                     // A healthy SQLite file whose prefs table has other columns:
                                     // it opens without an error, so only the table layout can
                                     // give it away.
                                     sqlite3* db = nullptr;
                                     ASSERT_EQ(sqlite3_open((d / "prefs.sqlite").c_str(), &db), SQLITE_OK);
                                     EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB)",
                                                            nullptr, nullptr, nullptr),
                                               SQLITE_OK);
                                     sqlite3_close(db);
                                 }},
                      DamageCase{"FolderInItsPlace",
                                 [](const fs::path& d) {
                                     fs::create_directories(d / "prefs.sqlite");
                                     // Makes the folder non-empty, so it could not be deleted by a
                                     // plain remove.
                                     WriteRaw(d / "prefs.sqlite" / "stray", "x");
                                 }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, UnwritableFolderKeepsValuesInMemory) {
    WriteRaw(scratch_.Path() / "plain", "a file where the folder should be");
    // The parent of this path is a regular file, so the folder cannot be created whatever rights
    // the test runs with.
    DataFolder blocked(scratch_.Path() / "plain" / "data");
    Preferences p(blocked);

    p.SetInt("i", 3);
    // Taken after the first write, which has already forced the fallback; the calls below must
    // leave this count unchanged.
    const auto errorsAtFallback = log_.Count(engine::LogType::Error);
    p.SetFloat("f", 0.25f);
    p.SetString("s", "text");
    EXPECT_TRUE(p.InMemoryOnly());
    EXPECT_TRUE(log_.Contains("memory", engine::LogType::Error));
    EXPECT_EQ(p.GetInt("i"), 3);
    EXPECT_EQ(p.GetFloat("f"), 0.25f);
    EXPECT_EQ(p.GetString("s"), "text");
    // The type rule holds in memory too: the key contains a string, so the int getter returns its
    // default 8.
    EXPECT_EQ(p.GetInt("s", 8), 8);
    p.DeleteKey("i");
    EXPECT_FALSE(p.HasKey("i"));
    EXPECT_TRUE(p.HasKey("f"));
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("f"));
    p.Save();
    EXPECT_EQ(log_.Count(engine::LogType::Error), errorsAtFallback)
        << "the fallback is reported once, not per call";
}

} // namespace
