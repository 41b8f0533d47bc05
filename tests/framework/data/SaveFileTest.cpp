/*
 * Runs Utility's saving, loading and clearing against real files in the fixture's data folder,
 * then checks the integer preferences and the JSON helper. A record named "tasks" lives in
 * tasks.dat, and loading gives null for a missing file, an unreadable one and a stored null alike.
 * The tests therefore tell these apart by the files left in the folder and the number of errors
 * logged, and clear the log before a step whose messages they count. Crashes during a save are
 * simulated with a hook in DataFolder.
 */
#include "framework/data/PlayerPrefUtlis.h"
#include "framework/data/Utility.h"

#include "engine/io/DataFolder.h"
#include "engine/io/Preferences.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::DataFolder;

// A record of the player save's shape: a cat list, a walking cat shared with the list, an int map, a
// nested city record with lists, a nullable text, a float and a date.
struct Cat {
    int id = 0;
    int level = 0;
    std::string icon;
    std::string describe;
    float speed = 0;
    int gridId = 0;
    float profitsTime = 5;
    template <class Archive> void Serialize(Archive& ar) {
        ar(id, level, icon, describe, speed, gridId, profitsTime);
    }
};

struct Spot {
    int id = 0;
    std::string placeName;
    float distance = 0;
    template <class Archive> void Serialize(Archive& ar) { ar(id, placeName, distance); }
};

struct City {
    int id = 0;
    std::string name;
    std::vector<Spot> landmark;
    // Holds an empty inner list in the sample data, so the nesting has to survive without elements
    // too.
    std::vector<std::vector<int>> answers;
    template <class Archive> void Serialize(Archive& ar) { ar(id, name, landmark, answers); }
};

struct Progress {
    int spliceCount = 0;
    std::vector<std::shared_ptr<Cat>> entityList;
    // May be the same object as an entry of entityList. Both are written in one Serialize call,
    // which is what lets the link be restored.
    std::shared_ptr<Cat> exhibitionCat;
    std::map<int, int> property;
    City currentMap;
    std::optional<std::string> iDCardNo;
    std::vector<int> recordCount;
    float step = 0;
    engine::DateTime installationTime;
    template <class Archive> void Serialize(Archive& ar) {
        ar(spliceCount, entityList, exhibitionCat, property, currentMap, iDCardNo, recordCount, step,
           installationTime);
    }
};

// The small record for tests that are about the file and not its content.
struct Counter {
    int value = 0;
    std::vector<int> history;
    template <class Archive> void Serialize(Archive& ar) { ar(value, history); }
};
// Supplies well-formed bytes of schema version 2, which a reader expecting Counter has to refuse.
struct CounterV2 {
    static constexpr std::uint16_t kSchemaVersion = 2;
    int value = 0;
    std::vector<int> history;
    int extra = 0;
    template <class Archive> void Serialize(Archive& ar) {
        ar(value, history);
        if (ar.Version() >= 2) ar(extra);
    }
};

// Leaves iDCardNo unset, which the round-trip test relies on to check an absent text.
Progress SampleProgress() {
    Progress p;
    p.spliceCount = 12;
    for (int i = 0; i < 3; ++i)
        p.entityList.push_back(
            std::make_shared<Cat>(Cat{i + 1, i + 1, "cat" + std::to_string(i), "小猫", 1.5f, i, 5}));
    // Copies the pointer, not the cat, so the sample holds three cats and two routes to the
    // second.
    p.exhibitionCat = p.entityList[1];
    p.property = {{0, 0}, {1, 250}};
    p.currentMap = City{0, "杭州", {{1, "西湖", 120.5f}, {2, "灵隐寺", 80}}, {{1, 2}, {}}};
    p.recordCount = {0, 0, 3};
    p.step = 1234.25f;
    p.installationTime = engine::DateTime(2024, 5, 6, 7, 8, 9, engine::DateTimeKind::Local);
    return p;
}

// Binary mode prevents newline translation, so the result can be compared byte for byte. A file
// that cannot be opened yields an empty string.
std::string ReadRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before a test goes on to load it. Existing content is replaced.
void WriteRaw(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every entry of the folder, whatever its kind, so that leftovers cannot hide.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// The folder without the preference database, which the runtime keeps there too.
std::vector<std::string> SaveEntries(const fs::path& dir) {
    std::vector<std::string> out = Entries(dir);
    // Matching by prefix also drops companion files whose names extend the database's own.
    std::erase_if(out, [](const std::string& n) { return n.starts_with(engine::Preferences::kFileName); });
    return out;
}

// Installs a hook that simulates a crash wherever it returns true. The hook is static state of
// DataFolder, so the destructor clears it even when a failed assertion leaves the scope early;
// otherwise later saves would fail as well.
struct FaultGuard {
    explicit FaultGuard(std::function<bool(DataFolder::FaultPoint)> hook) {
        DataFolder::SetFaultPointForTesting(std::move(hook));
    }
    ~FaultGuard() { DataFolder::SetFaultPointForTesting({}); }
};

class SaveFileTest : public testing_support::RuntimeFixture {};

TEST_F(SaveFileTest, NeverSavedRecordLoadsAsNullQuietly) {
    EXPECT_EQ(Utility::Load<Progress>("PlayerData"), nullptr);
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    // Loading must not create the file it was looking for.
    EXPECT_FALSE(fs::exists(DataPath() / "PlayerData.dat"));
}

TEST_F(SaveFileTest, RoundTripKeepsEveryFieldAndTheWalkingCatShared) {
    const Progress in = SampleProgress();
    ASSERT_TRUE(Utility::Save(in, "PlayerData"));
    EXPECT_TRUE(fs::is_regular_file(DataPath() / "PlayerData.dat"));
    // Confirms that FilePath names the very file that Save has just written.
    EXPECT_EQ(Utility::FilePath("PlayerData"), DataPath() / "PlayerData.dat");

    auto out = Utility::Load<Progress>("PlayerData");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->spliceCount, 12);
    ASSERT_EQ(out->entityList.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out->entityList[i]->level, in.entityList[i]->level);
        EXPECT_EQ(out->entityList[i]->icon, in.entityList[i]->icon);
        EXPECT_EQ(out->entityList[i]->describe, "小猫");
        EXPECT_EQ(out->entityList[i]->gridId, in.entityList[i]->gridId);
        EXPECT_EQ(out->entityList[i]->speed, 1.5f);
    }
    EXPECT_EQ(out->property, in.property);
    EXPECT_EQ(out->currentMap.name, "杭州");
    ASSERT_EQ(out->currentMap.landmark.size(), 2u);
    EXPECT_EQ(out->currentMap.landmark[1].placeName, "灵隐寺");
    EXPECT_EQ(out->currentMap.landmark[0].distance, 120.5f);
    EXPECT_EQ(out->currentMap.answers, in.currentMap.answers);
    EXPECT_FALSE(out->iDCardNo.has_value());
    EXPECT_EQ(out->recordCount, in.recordCount);
    EXPECT_EQ(out->step, 1234.25f);
    EXPECT_EQ(out->installationTime, in.installationTime);
    EXPECT_EQ(out->installationTime.Kind(), engine::DateTimeKind::Local);

    // The walking cat is the list's element, not a copy: moving one moves the other.
    ASSERT_TRUE(out->exhibitionCat);
    // Compares the pointers, since two separate cats with equal fields would pass a comparison by
    // value.
    EXPECT_EQ(out->exhibitionCat, out->entityList[1]);
    out->entityList[1]->gridId = 9;
    EXPECT_EQ(out->exhibitionCat->gridId, 9);
}

TEST_F(SaveFileTest, EmptyTextStaysDistinctFromNone) {
    Progress in = SampleProgress();
    in.iDCardNo = "";
    ASSERT_TRUE(Utility::Save(in, "PlayerData"));
    auto out = Utility::Load<Progress>("PlayerData");
    // The null check comes first in the condition, so has_value is not reached through a null
    // pointer.
    ASSERT_TRUE(out && out->iDCardNo.has_value());
    EXPECT_EQ(*out->iDCardNo, "");
}

TEST_F(SaveFileTest, SavingTwiceLeavesOnlyTheSecond) {
    Progress first = SampleProgress();
    Progress second = SampleProgress();
    second.spliceCount = 99;
    // Makes the second save smaller than the first, so bytes left over from the longer file would
    // be noticed. The folder check at the end also rules out a stray temporary file.
    second.entityList.pop_back();
    second.exhibitionCat = nullptr;
    ASSERT_TRUE(Utility::Save(first, "PlayerData"));
    ASSERT_TRUE(Utility::Save(second, "PlayerData"));

    auto out = Utility::Load<Progress>("PlayerData");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->spliceCount, 99);
    EXPECT_EQ(out->entityList.size(), 2u);
    EXPECT_EQ(out->exhibitionCat, nullptr);
    EXPECT_EQ(SaveEntries(DataPath()), std::vector<std::string>{"PlayerData.dat"});
}

TEST_F(SaveFileTest, NullRecordIsStoredAndLoadsAsNull) {
    // A null pointer still produces a file. Loading it gives null without an error and leaves the
    // file in place, unlike the unreadable files of the next test.
    ASSERT_TRUE(Utility::Save(std::shared_ptr<Counter>(), "tasks"));
    EXPECT_TRUE(fs::exists(DataPath() / "tasks.dat"));
    EXPECT_EQ(Utility::Load<Counter>("tasks"), nullptr);
    EXPECT_TRUE(fs::exists(DataPath() / "tasks.dat"));
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(SaveFileTest, UnreadableFileLoadsAsMissingAndIsMovedAside) {
    // 28 bytes in all: a 14-byte header, then reference 4, version 2, value 4 and an empty
    // history's count 4. The truncated case keeps 26 of them.
    const std::string valid = BinaryWriter::Encode(Counter{5, {}});
    BinaryWriter huge;
    huge.WriteU32(1);           // root object
    huge.WriteU16(1);           // schema version
    huge.WriteU32(5);           // value
    huge.WriteU32(0xFFFFFFF0u); // a history count no file can hold
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cases fail at different depths, from files without a usable header to a complete one
    // with an unsupported schema version. Frame gives the last case a correct length and checksum,
    // so only its history count can be refused.
    const Case cases[] = {
        {"truncated", valid.substr(0, valid.size() - 2)},
        {"header only", valid.substr(0, BinaryWriter::kHeaderBytes)},
        {"empty", ""},
        {"garbage", "\x01\x02garbage that is no save file"},
        {"newer schema", BinaryWriter::Encode(CounterV2{1, {2}, 3})},
        {"count over the cap", BinaryWriter::Frame(huge.Bytes())},
    };
    const fs::path file = DataPath() / "tasks.dat";
    const fs::path aside = DataPath() / "tasks.dat.corrupt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must see only its own messages, because exactly one error is expected per
        // unreadable file.
        log().Clear();
        WriteRaw(file, c.bytes);

        EXPECT_EQ(Utility::Load<Counter>("tasks"), nullptr);
        EXPECT_FALSE(fs::exists(file));
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadRaw(aside), c.bytes); // the previous case's copy was replaced
        EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
        EXPECT_TRUE(log().Contains(file.string(), engine::LogType::Error));

        // Afterwards it is simply missing.
        log().Clear();
        // The first load moved the file away, so the damage is reported once and not on each later
        // attempt.
        EXPECT_EQ(Utility::Load<Counter>("tasks"), nullptr);
        EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    }
    // A fresh save works beside the moved-aside copy.
    ASSERT_TRUE(Utility::Save(Counter{8, {}}, "tasks"));
    auto out = Utility::Load<Counter>("tasks");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->value, 8);
}

TEST_F(SaveFileTest, CrashDuringSaveKeepsTheOldFile) {
    for (DataFolder::FaultPoint point :
         {DataFolder::FaultPoint::AfterWrite, DataFolder::FaultPoint::BeforeRename}) {
        SCOPED_TRACE(static_cast<int>(point));
        // Puts a good file with value 1 in place. The previous pass ended with its leftover swept
        // away, so the folder count below starts from the same state each time.
        ASSERT_TRUE(Utility::Save(Counter{1, {}}, "PlayerData"));
        {
            // The inner scope ends before the load, so the hook is gone by then. Copying `point`
            // into the lambda makes only the chosen stage fail.
            FaultGuard crash([point](DataFolder::FaultPoint p) { return p == point; });
            EXPECT_FALSE(Utility::Save(Counter{2, {}}, "PlayerData"));
        }
        // The crash left its temporary file next to the old one.
        EXPECT_EQ(SaveEntries(DataPath()).size(), 2u);

        auto out = Utility::Load<Counter>("PlayerData");
        ASSERT_TRUE(out);
        // The interrupted save was writing 2. Reading 1 shows that the old file is untouched until
        // the new one is complete.
        EXPECT_EQ(out->value, 1);
        // Loading swept the leftover away.
        EXPECT_EQ(SaveEntries(DataPath()), std::vector<std::string>{"PlayerData.dat"});
    }
}

TEST_F(SaveFileTest, ClearingLocalDataDeletesTopLevelSaveFilesAndAllPreferences) {
    ASSERT_TRUE(Utility::Save(SampleProgress(), "PlayerData"));
    ASSERT_TRUE(Utility::Save(Counter{3, {}}, "tasks"));
    // From here on come entries that clearing must keep, each a near miss: another extension, .dat
    // in the middle of a name, an extension that merely begins with .dat, a .dat file in a
    // subfolder, and a folder whose own name ends in .dat.
    WriteRaw(DataPath() / "notes.txt", "keep");
    WriteRaw(DataPath() / "old.dat.corrupt", "keep");
    WriteRaw(DataPath() / "PlayerData.data", "keep");
    fs::create_directories(DataPath() / "CacheImage");
    WriteRaw(DataPath() / "CacheImage" / "inner.dat", "keep");
    fs::create_directories(DataPath() / "folder.dat");
    // One preference of each stored type, so clearing cannot pass by removing only some of them.
    rt().Prefs().SetInt("ARCHIVE_TURNTABLE_HAS_REWARD", 1);
    rt().Prefs().SetString("OXA_RANDOM_USER", "abc");
    rt().Prefs().SetFloat("volume", 0.5f);
    // Drops the messages of the setup so that the deletion lines collected below come from the
    // clearing alone.
    log().Clear();

    Utility::ClearingLocalData();

    EXPECT_FALSE(fs::exists(DataPath() / "PlayerData.dat"));
    EXPECT_FALSE(fs::exists(DataPath() / "tasks.dat"));
    // Uppercase names come first because the entries are sorted by byte value.
    EXPECT_EQ(SaveEntries(DataPath()),
              (std::vector<std::string>{"CacheImage", "PlayerData.data", "folder.dat", "notes.txt",
                                        "old.dat.corrupt"}));
    EXPECT_TRUE(fs::exists(DataPath() / "CacheImage" / "inner.dat"));
    for (const char* key : {"ARCHIVE_TURNTABLE_HAS_REWARD", "OXA_RANDOM_USER", "volume"})
        EXPECT_FALSE(rt().Prefs().HasKey(key)) << key;

    std::vector<std::string> lines;
    for (const auto& e : log().Entries())
        if (e.message.starts_with("删除文件")) lines.push_back(e.message);
    // Files are logged in the order they are deleted, which the test does not fix, so the lines
    // are sorted before comparing.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"删除文件" + (DataPath() / "PlayerData.dat").string(),
                                               "删除文件" + (DataPath() / "tasks.dat").string()}));
}

TEST_F(SaveFileTest, ClearingLocalDataWithoutSaveFilesOnlyClearsPreferences) {
    rt().Prefs().SetInt("NewGame", 1);
    log().Clear();
    Utility::ClearingLocalData();
    EXPECT_FALSE(rt().Prefs().HasKey("NewGame"));
    // With no save file to delete, not even one deletion line may appear, while the preferences
    // are still cleared.
    EXPECT_FALSE(log().Contains("删除文件"));
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(SaveFileTest, NamesOutsideTheAllowedSetAreRefused) {
    ASSERT_TRUE(Utility::Save(Counter{1, {}}, "ok_Name_09"));
    // A file the refused name "a.b" would reach if it were let through.
    WriteRaw(DataPath() / "a.b.dat", BinaryWriter::Encode(Counter{4, {}}));
    // Taken with Entries, not SaveEntries, so that a new file under any name would show up in the
    // comparison.
    const auto withDecoy = Entries(DataPath());
    // Covers path separators, dots, a space, non-ASCII letters and an embedded zero byte. That
    // last name needs its explicit length of 3, since the bare literal would end after "a" and
    // form an acceptable name.
    const std::vector<std::string> names = {
        "", "../PlayerData", "a/b", "a.b", "a b", "名字", "PlayerData.dat", "a\\b", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        log().Clear();
        EXPECT_FALSE(Utility::Save(Counter{2, {}}, name));
        EXPECT_EQ(Utility::Load<Counter>(name), nullptr);
        // One error from Save and one from Load, so neither refuses silently.
        EXPECT_EQ(log().Count(engine::LogType::Error), 2u);
        EXPECT_EQ(Entries(DataPath()), withDecoy);
    }
    // The place "../PlayerData" would reach, which the folder listings above do not cover.
    EXPECT_FALSE(fs::exists(DataPath().parent_path() / "PlayerData.dat"));
}

TEST_F(SaveFileTest, IntegerPreferencesReadZeroWhenAbsent) {
    EXPECT_EQ(PlayerPrefUtlis::GetPlayerPref("Level_Open"), 0);
    PlayerPrefUtlis::SetPlayerPref("Level_Open", -3);
    EXPECT_EQ(PlayerPrefUtlis::GetPlayerPref("Level_Open"), -3);
    // Reads the same key directly from the runtime's preferences to show that the helper adds no
    // prefix or store of its own.
    EXPECT_EQ(rt().Prefs().GetInt("Level_Open"), -3);
    rt().Prefs().SetString("DayIndex", "5");
    // The key exists but holds text. It reads as 0 like an absent key, and "5" is not converted to
    // a number.
    EXPECT_EQ(PlayerPrefUtlis::GetPlayerPref("DayIndex"), 0);
}

struct Reward {
    std::string id;
    int amount = 0;
    std::optional<std::string> multiple;
};
// The JSON library finds this by argument-dependent lookup, so it has to stay in the namespace of
// Reward. Absent keys fall back to the defaults given here.
void from_json(const nlohmann::json& j, Reward& r) {
    r.id = j.value("id", "");
    r.amount = j.value("amount", 0);
    // contains comes first because indexing a const object with an absent key is undefined, and
    // the null check because get<std::string> throws on null. Absent and null both leave the field
    // unset.
    if (j.contains("multiple") && !j["multiple"].is_null()) r.multiple = j["multiple"].get<std::string>();
}

TEST(UtilityFromJsonTest, MapsThroughTheRecordsMapper) {
    // The unknown key "extra" is ignored, and the explicit null ends up as an unset optional.
    Reward r = Utility::FromJson<Reward>(R"({"id":"7","amount":300,"multiple":null,"extra":1})");
    EXPECT_EQ(r.id, "7");
    EXPECT_EQ(r.amount, 300);
    EXPECT_FALSE(r.multiple.has_value());
    // Text that breaks off throws the library's own exception, so a caller gets no half-filled
    // record.
    EXPECT_THROW(Utility::FromJson<Reward>("{\"id\":"), nlohmann::json::exception);
}

} // namespace
