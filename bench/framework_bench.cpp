// App framework costs. One section per service.
#include "engine/core/Runtime.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "framework/data/BinaryReader.h"
#include "framework/data/BinaryWriter.h"
#include "framework/data/Utility.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------------
// Save files: a record of the size and shape of a full player save (14 cats with the walking cat shared
// from the list, 3 cities with their scenic spots and quiz items, the check-in list, an int map, texts
// and a date).

struct BenchCat {
    int id = 0;
    int level = 0;
    std::string icon;
    std::string describe;
    float speed = 0;
    int gridId = 0;
    int buyingPrice = 0;
    int exitPrice = 0;
    float profitsTime = 5;
    // Writing and reading both go through this one function, so the two directions cannot disagree
    // on the order of the fields. A new field has to be added here as well, or it is left out of
    // the record.
    template <class Archive> void Serialize(Archive& ar) {
        ar(id, level, icon, describe, speed, gridId, buyingPrice, exitPrice, profitsTime);
    }
};

// FullPlayer fills this struct from a brace list, so the order of the members is also the order of
// the values there. Three of them are strings in a row: swapping two would still compile and put
// the texts in the wrong fields.
struct BenchSpot {
    int id = 0;
    std::string icon;
    std::string describe;
    std::string placeName;
    float distance = 0;
    template <class Archive> void Serialize(Archive& ar) { ar(id, icon, describe, placeName, distance); }
};

// Also filled from a brace list, with two ints and then three strings in a row, so the member
// order matters here too.
struct BenchQuiz {
    int id = 0;
    int level = 0;
    std::string problems;
    std::string correct;
    std::string mistake;
    bool isComplete = false;
    template <class Archive> void Serialize(Archive& ar) {
        ar(id, level, problems, correct, mistake, isComplete);
    }
};

struct BenchCity {
    int id = 0;
    std::string name;
    int level = 0;
    // Spots and quiz items are held by value and belong to their city alone, while the cities and
    // cats are held through shared pointers.
    std::vector<BenchSpot> landmark;
    std::vector<BenchQuiz> strategyList;
    template <class Archive> void Serialize(Archive& ar) { ar(id, name, level, landmark, strategyList); }
};

struct BenchPlayer {
    int spliceCount = 0;
    int leve = 0;
    int count = 0;
    std::vector<std::shared_ptr<BenchCat>> entityList;
    // Points to one of the cats in entityList, not to a copy; the decode benchmark checks that
    // this sharing survives the file.
    std::shared_ptr<BenchCat> exhibitionCat;
    std::map<int, int> property;
    int CAIS = 0;
    std::vector<std::shared_ptr<BenchCity>> cities;
    // Shares a city with the cities list in the same way.
    std::shared_ptr<BenchCity> currentMap;
    std::optional<std::string> iDCardNo;
    int currentCityID = 0;
    int music = 0;
    int soundEffects = 0;
    int clockCount = 0;
    std::vector<int> recordCount;
    float step = 0;
    int drawAwardCount = 0;
    int firstLogin = 0;
    engine::DateTime installationTime;
    // The two calls together form one record, in this order.
    template <class Archive> void Serialize(Archive& ar) {
        ar(spliceCount, leve, count, entityList, exhibitionCat, property, CAIS, cities, currentMap, iDCardNo);
        ar(currentCityID, music, soundEffects, clockCount, recordCount, step, drawAwardCount, firstLogin,
           installationTime);
    }
};

// Builds the same record on each call, with no random or current values, so sizes and timings can
// be compared between runs and between the benchmarks that use it.
BenchPlayer FullPlayer() {
    BenchPlayer p;
    p.spliceCount = 480;
    p.leve = 24;
    p.count = 17;
    for (int i = 0; i < 14; ++i) {
        auto cat = std::make_shared<BenchCat>();
        // Ids and levels run together from 10 for the first cat to 23 for the last.
        cat->id = cat->level = 10 + i;
        cat->icon = "cat_" + std::to_string(cat->level);
        cat->describe = "招财猫第" + std::to_string(cat->level) + "代";
        cat->speed = 1.5f + 0.1f * static_cast<float>(i);
        cat->gridId = i;
        p.entityList.push_back(cat);
    }
    // The sixth cat now has two owners, the list and this pointer.
    p.exhibitionCat = p.entityList[5];
    p.property = {{0, 0}, {1, 0}};
    p.CAIS = 1;
    for (int c = 0; c < 3; ++c) {
        auto city = std::make_shared<BenchCity>();
        city->id = 0;
        // The levels are 2, 3 and 4 while the ids all stay 0, so a city is told apart by its level
        // and name.
        city->level = 2 + c;
        city->name = "城市" + std::to_string(city->level);
        for (int s = 0; s < 6; ++s)
            city->landmark.push_back({s + 1, "spot_" + std::to_string(s),
                                      "这里是一处著名的风景名胜，游客络绎不绝，四季风光各有不同。",
                                      "景点名称", 150.0f + static_cast<float>(s)});
        for (int q = 0; q < 10; ++q)
            city->strategyList.push_back({q + 1, city->level, "下面哪一项是这座城市最有名的特产或者景点？",
                                          "正确答案", "错误答案", q < 4});
        p.cities.push_back(city);
    }
    // The last city, with level 2 + 2 = 4, which is also the value given to currentCityID below.
    p.currentMap = p.cities.back();
    p.iDCardNo = "110101199003070000";
    p.currentCityID = 4;
    p.clockCount = 3;
    p.recordCount = {0, 0, 6, 6, 3};
    p.step = 18234.5f;
    p.drawAwardCount = 9;
    p.firstLogin = 3;
    p.installationTime = engine::DateTime(2024, 3, 5, 10, 20, 30, engine::DateTimeKind::Local);
    return p;
}

void BM_SaveRecordEncode(benchmark::State& state) {
    const BenchPlayer player = FullPlayer();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The string is created and freed in each iteration, so its allocation is part of the
        // measured cost.
        std::string file = BinaryWriter::Encode(player);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    // Total bytes over all iterations, from which the library derives a rate: 200 iterations of a
    // 1,000-byte file would give 200,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveRecordEncode);

void BM_SaveRecordDecode(benchmark::State& state) {
    const std::string file = BinaryWriter::Encode(FullPlayer());
    for (auto _ : state) {
        auto player = BinaryReader::Decode<BenchPlayer>(file);
        // Compares addresses, not contents: a decoder that made a second, equal cat would fail
        // here. The null test comes first because the comparison dereferences the record.
        if (!player || player->exhibitionCat != player->entityList[5]) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(player.get());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_SaveRecordDecode);

// The whole save as the game runs it: encode, then the atomic replace with its fsyncs.
void BM_UtilitySavePlayer(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    // The same record as in BM_SaveRecordEncode, so the difference between the two results is
    // roughly the cost of getting it onto the disk.
    const BenchPlayer player = FullPlayer();
    for (auto _ : state)
        if (!Utility::Save(player, "PlayerData")) state.SkipWithError("save failed");
}
BENCHMARK(BM_UtilitySavePlayer)->Unit(benchmark::kMicrosecond);

void BM_UtilityLoadPlayer(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    // Written once before the timing, under the name the loop loads, so each iteration reads the
    // same file.
    if (!Utility::Save(FullPlayer(), "PlayerData")) state.SkipWithError("save failed");
    for (auto _ : state) {
        // The loaded record is released at the end of each iteration, so freeing its cats and
        // cities is timed too.
        auto player = Utility::Load<BenchPlayer>("PlayerData");
        if (!player) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(player.get());
    }
}
BENCHMARK(BM_UtilityLoadPlayer)->Unit(benchmark::kMicrosecond);

} // namespace

// ---------------------------------------------------------------------------------------------------
// Message bus: one message delivered to ten handlers on ten live components.

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "framework/data/FWCatogery.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"

namespace {

class BenchListener : public engine::Component {
    ENGINE_COMPONENT(BenchListener)
  public:
    int seen = 0;
    // Does little more than one lookup by name, so the result mostly reflects the delivery and not
    // the handler's work.
    void OnMessage(Notification& n) { seen += n.GetInt("count"); }
};

void BM_SendNotification10Handlers(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    constexpr int kId = 9990;
    // The dispatcher is shared by the whole process; handlers left by an earlier benchmark must
    // not be among those counted here.
    MessageDispacher::Instance().Clear();
    for (int i = 0; i < 10; ++i) {
        auto* l = rt.GetScene().CreateObject("l" + std::to_string(i))->Add<BenchListener>();
        MessageDispacher::Instance().AddNotification(kId, DelMessageHandle::Of(l, &BenchListener::OnMessage));
    }
    // One message is reused for all sends, so building it is not timed. The handlers only read it,
    // and each listener's sum grows by 1 per send.
    Notification n(kId);
    n.SetInt("count", 1);
    for (auto _ : state) MessageDispacher::Instance().SendNotification(kId, n);
    // The handlers refer to components in this runtime's scene, so they are removed before the
    // runtime goes out of scope.
    MessageDispacher::Instance().Clear();
}
BENCHMARK(BM_SendNotification10Handlers);

// Unpacking a 13,000-character text (the size of the built-in configuration).
void BM_Decompress13000(benchmark::State& state) {
    // 40 characters per unit (4 of them Chinese), 325 units.
    std::string text;
    // 325 units of 40 characters make 13,000. In UTF-8 each Chinese character takes three bytes,
    // so a unit is 48 bytes and the whole text 15,600.
    for (int i = 0; i < 325; ++i) text += "{\"id\":12,\"name\":\"杭州西湖\",\"speed\":1.50000},";
    // Packing happens once, outside the loop; only the unpacking and the release of its result are
    // timed.
    std::string packed = Fernwood::Engine::FWCatogery::Compress(text);
    for (auto _ : state) benchmark::DoNotOptimize(Fernwood::Engine::FWCatogery::Decompress(packed));
}
BENCHMARK(BM_Decompress13000);

} // namespace
