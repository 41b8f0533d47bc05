// The recycling list's scrolling, beside the floor it is compared with:
//  - a frame in which the content moves one whole row, so the first visible item changes and every
//    visible row is rebound (its label rewritten), beside a frame in which the content moves within one
//    row, so the rows only travel with the content and nothing is rebound. Both frames carry the same
//    scroll-view update and the same position report; the difference is the refresh.
// A list of 1000 items, rows 100 high with 10 between them, a view 500 high (six rows), on an overlay
// canvas. Frames run at 1/60 s with the log off, as the game runs.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "sdk/ui/list/IUListItemView.h"
#include "sdk/ui/list/UListView.h"

#include <benchmark/benchmark.h>

#include <any>
#include <memory>
#include <string>

namespace list_bench {

constexpr float kFrame = 1.0f / 60;
constexpr int kItems = 1000;
constexpr float kStep = 110; // row height + spacing

// A row as the task list's are: a label written from its item at every binding.
class BenchRow : public QM::IUListItemView {
    ENGINE_COMPONENT(BenchRow)

  public:
    static inline long binds = 0;
    engine::Ref<engine::Text> label;

    void SetData(const std::any& data, const OnClickListener&) override {
        ++binds;
        if (engine::Text* text = label.Get())
            text->SetText("任务 " + std::to_string(std::any_cast<int>(data)));
    }
    void RemapReferences(const engine::CloneMap& map) override { map.Remap(label); }
};

class ListWorld {
  public:
    ListWorld() {
        engine::Log::SetConsole(false);
        engine::Log::SetEnabled(false);
        engine::Scene& scene = rt_.GetScene();
        engine::SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->Add<engine::Canvas>();

        engine::SceneObject* prefab = scene.CreateObject("Row", canvas);
        prefab->Transform().SetSizeDelta({400, 100});
        auto* row = prefab->Add<BenchRow>();
        row->label = scene.CreateObject("Label", prefab)->Add<engine::Text>();
        prefab->SetActive(false);

        engine::SceneObject* go = scene.CreateObject("List", canvas);
        go->Transform().SetSizeDelta({400, 500});
        auto* scroll = go->Add<engine::ScrollRect>();
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;
        list_ = go->Add<QM::UListView>();
        list_->spacing = {0, 10};
        list_->needMask = true;
        list_->itemPrefab = prefab;
        auto data = std::make_shared<QM::IUListView::ListData>();
        for (int i = 0; i < kItems; ++i) data->emplace_back(i);
        list_->SetData(data);
        for (int i = 0; i < 3; ++i) rt_.Frame(kFrame);
    }
    ~ListWorld() { engine::Log::SetEnabled(true); }

    // Moves the content to `y` and runs the frame that reports it to the list.
    void ScrollFrame(float y) {
        list_->content->Transform().SetAnchoredPosition({0, y});
        rt_.Frame(kFrame);
    }

  private:
    engine::Runtime rt_;
    QM::UListView* list_ = nullptr;
};

void BM_ListScrollRebinding(benchmark::State& state) {
    ListWorld world;
    const int starts = kItems - 5; // first visible items 0 to 994: six rows each
    int at = 0;
    BenchRow::binds = 0;
    for (auto _ : state) {
        at = (at + 1) % starts;
        world.ScrollFrame(kStep * static_cast<float>(at) + 20);
    }
    const double perFrame = static_cast<double>(BenchRow::binds) / static_cast<double>(state.iterations());
    state.counters["binds_per_frame"] = perFrame;
    if (perFrame < 5) state.SkipWithError("the rows were not rebound");
}
BENCHMARK(BM_ListScrollRebinding)->Unit(benchmark::kMicrosecond);

void BM_ListScrollWithinRow(benchmark::State& state) {
    ListWorld world;
    world.ScrollFrame(kStep * 300 + 10);
    int at = 0;
    BenchRow::binds = 0;
    for (auto _ : state) {
        at = (at + 1) % 9;
        world.ScrollFrame(kStep * 300 + 10 + 10 * static_cast<float>(at)); // 10 to 90 into the row
    }
    state.counters["binds_per_frame"] =
        static_cast<double>(BenchRow::binds) / static_cast<double>(state.iterations());
    if (BenchRow::binds != 0) state.SkipWithError("rows were rebound within one row");
}
BENCHMARK(BM_ListScrollWithinRow)->Unit(benchmark::kMicrosecond);

} // namespace list_bench
