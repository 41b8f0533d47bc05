/*
 * Keeps a thread-readable copy of the runtime's clock and carries the latest end time from run to
 * run. The constructor reads the stored mark, sets the clock if needed, then refreshes the copy at
 * each frame's input phase; the destructor stops that and writes the mark back.
 */
#include "host/RunClock.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace host {

namespace {

// A missing file is silent, as on a first run, while unreadable content is warned about. Line ends
// are cut first because Save writes one and the number must fill the whole text.
std::optional<std::int64_t> LastEnd(engine::DataFolder& data) {
    auto text = data.Read(RunClock::kFileName);
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    std::int64_t millis = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), millis);
    if (text->empty() || ec != std::errc{} || end != text->data() + text->size() || millis < 0) {
        engine::Log::Warning(std::string("lanterncat: ") + RunClock::kFileName +
                             " in the data folder is not a time; starting from now");
        return std::nullopt;
    }
    return millis;
}

} // namespace

RunClock::RunClock(engine::Runtime& rt, bool fast) : rt_(rt) {
    engine::Clock& clock = rt.GetClock();
    lastEnd_ = LastEnd(rt.Data()).value_or(0);
    if (fast)
        clock.SetManual(engine::DateTime::FromUnixMillis(std::max(clock.UnixMillis(), lastEnd_)),
                        engine::Clock::ManualZone::Device);
    // Fills the copy at once, after any switch to manual time, so Now() is valid before the first
    // frame.
    Refresh();
    hook_ = rt.AddFrameHook(engine::FramePhase::Input, [this] { Refresh(); });
}

RunClock::~RunClock() {
    // The hook captures `this`, so it must be gone before the object is.
    rt_.RemoveFrameHook(hook_);
    Save();
}

void RunClock::Refresh() { millis_.store(rt_.GetClock().UnixMillis()); }

std::chrono::system_clock::time_point RunClock::Now() const {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(millis_.load()));
}

void RunClock::Save() {
    // A run on the real clock after a fast one that went ahead leaves the mark where it was.
    lastEnd_ = std::max(lastEnd_, rt_.GetClock().UnixMillis());
    std::string error;
    if (!rt_.Data().AtomicReplace(kFileName, std::to_string(lastEnd_) + "\n", &error))
        engine::Log::Warning(std::string("lanterncat: cannot keep the clock in the data folder: ") + error);
}

} // namespace host
