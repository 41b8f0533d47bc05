#pragma once
// The program's wall clock as the host runs it, and a copy of it for other threads.
//
// With --fast the runtime's clock is manual (in the device's zone) and moves by exactly the frames' time.
// It starts at the later of now and where the last run on the same data folder ended, so stored times,
// day counters and server deadlines never go backwards from one run to the next. Every run, fast or
// not, writes the later of that mark and where its clock stands when it ends to the data folder file
// "host_clock" (Unix milliseconds, decimal).
//
// Now() is a copy of the clock's time taken at the start of every frame, safe to read from any thread:
// the in-process reward server's handlers read it, so the server's days and deadlines agree with the
// client's.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace engine {
class Runtime;
}

namespace host {

class RunClock {
  public:
    static constexpr const char* kFileName = "host_clock";

    // Puts the clock on manual time when `fast`, and starts copying it every frame.
    RunClock(engine::Runtime& rt, bool fast);
    // Saves the end and stops copying.
    ~RunClock();
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;

    std::chrono::system_clock::time_point Now() const;
    // Writes where the clock stands to the data folder (the destructor does it too).
    void Save();

  private:
    void Refresh();

    engine::Runtime& rt_;
    std::atomic<std::int64_t> millis_{0};
    std::int64_t lastEnd_ = 0; // Unix ms: the latest end of a run on this data folder
    int hook_ = 0;
};

} // namespace host
