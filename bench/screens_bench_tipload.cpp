// The tip screen and the loading panel, each beside an empty frame of the same start scene:
//  1. a frame with the loading panel filling its bar (a fresh panel every 250 frames, so the bar never
//     ends);
//  2. a frame with a rising tip (fed again every 50 frames, so it always rises);
//  3. the floor: a frame of the start scene with neither open.
// Frames run on the manual clock at 1/60 s with the log off, as the game runs.
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace tipload_bench {

constexpr int kLoadingId = static_cast<int>(EnumUI::LoadingPanel);

// The start scene with the start's loading panel closed.
struct Scene {
    Scene() : start("lanterncat-bench-tipload") {
        UIManager::Instance().CloseUI(kLoadingId, true);
        start.Frames(1);
    }
    bench::StartScene start;
};

void OpenLoading() { UIManager::Instance().OpenUI(EnumUI::LoadingPanel, ObjectArgs{}); }

void FeedTip() { UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{std::string("网络连接失败")}); }

void BM_EmptyFrame(benchmark::State& state) {
    auto world = bench::Make<Scene>(state);
    if (!world) return;
    for (auto _ : state) world->start.Frames(1);
}
BENCHMARK(BM_EmptyFrame);

// Timed frames; every `every` frames `refresh` runs outside the timing.
template <class Refresh>
void FramesRefreshed(benchmark::State& state, Scene& world, int every, Refresh refresh) {
    refresh();
    int frames = 0;
    for (auto _ : state) {
        if (++frames == every) {
            state.PauseTiming();
            refresh();
            frames = 0;
            state.ResumeTiming();
        }
        world.start.Frames(1);
    }
}

void BM_LoadingPanelFrame(benchmark::State& state) {
    auto world = bench::Make<Scene>(state);
    if (!world) return;
    FramesRefreshed(state, *world, 250, [&] {
        UIManager::Instance().CloseUI(kLoadingId, true);
        world->start.Frames(1);
        OpenLoading();
    });
}
BENCHMARK(BM_LoadingPanelFrame);

void BM_RisingTipFrame(benchmark::State& state) {
    auto world = bench::Make<Scene>(state);
    if (!world) return;
    FramesRefreshed(state, *world, 50, FeedTip);
}
BENCHMARK(BM_RisingTipFrame);

} // namespace tipload_bench
