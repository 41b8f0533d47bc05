/*
 * Gives a test a runtime with its own data folder and advances it in fixed frames of 1/60 s.
 * Construction makes the folder, then the runtime on top of it; release goes the other way round.
 * The waiting helpers check their condition between frames and differ in which clock ends the
 * wait.
 */
#include "support/RuntimeFixture.h"

#include "engine/io/Resources.h"
#include "engine/platform/Log.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace testing_support {

namespace fs = std::filesystem;

fs::path RuntimeFixture::ResourcesRoot() {
#ifdef LC_SOURCE_DIR
    return fs::path(LC_SOURCE_DIR) / "resources";
#else
    // The test programs get the source folder in their environment under CTest; otherwise it is found
    // from this file's own place in the tree (tests/support/).
    if (const char* dir = std::getenv("LC_SOURCE_DIR"); dir && *dir) return fs::path(dir) / "resources";
    // Three steps up from tests/support/RuntimeFixture.cpp: support, tests, then the source
    // folder.
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
#endif
}

RuntimeFixture::RuntimeFixture() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "lanterncat-fixture-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the pattern then holds the real
    // path.
    if (::mkdtemp(pattern.data())) {
        dataPath_ = pattern;
    } else {
        ADD_FAILURE() << "cannot create a temporary data folder in " << base;
    }
    engine::RuntimeOptions options;
    options.dataFolder = dataPath_;
    rt_ = std::make_unique<engine::Runtime>(options);
    rt_->GetResources().SetRoot(ResourcesRoot());
}

RuntimeFixture::~RuntimeFixture() { Release(); }

void RuntimeFixture::TearDown() { Release(); }

// Runs from TearDown and again from the destructor; the cleared path makes the second removal a
// no-op. The runtime goes first, as it uses the data folder.
void RuntimeFixture::Release() {
    rt_.reset();
    // The game switches the log off when it is created; the next test starts with it on.
    engine::Log::SetEnabled(true);
    if (!dataPath_.empty()) {
        std::error_code ec;
        fs::remove_all(dataPath_, ec);
        dataPath_.clear();
    }
}

void RuntimeFixture::Step(double seconds) { rt_->RunFor(seconds, kFrameSeconds); }

void RuntimeFixture::StepFrames(int n) {
    for (int i = 0; i < n; ++i) rt_->Frame(kFrameSeconds);
}

bool RuntimeFixture::RunUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    // The small slack keeps rounding in the summed frame times from costing an extra frame. With a
    // time-out of 0 the condition is checked once and no frame runs.
    double end = rt_->Time().unscaledTime + timeoutSeconds - 1e-9;
    for (;;) {
        // Tested before the time-out, so a condition met by the last frame still counts.
        if (pred()) return true;
        if (rt_->Time().unscaledTime >= end) return false;
        rt_->Frame(kFrameSeconds);
    }
}

bool RuntimeFixture::RunUntilReal(const std::function<bool()>& pred, double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (pred()) return true;
        if (Clock::now() >= end) return false;
        rt_->Frame(kFrameSeconds);
        // Lets other threads work. With 1 ms or more per frame, game time can run up to about 16.7
        // times faster than real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace testing_support
