#pragma once
// Collects engine log messages for the lifetime of the object (tests only). Safe to log into from other
// threads (the local server's threads log too).
#include "engine/platform/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct CapturedLog {
    std::string message;
    std::string file;
    int line = 0;
    engine::LogType type = engine::LogType::Info;
};

class LogCapture {
  public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy of what was captured so far.
    std::vector<CapturedLog> Entries() const;
    // True when a message of that type (any type when omitted) contains `text`.
    bool Contains(std::string_view text) const;
    bool Contains(std::string_view text, engine::LogType type) const;
    std::size_t Count(engine::LogType type) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<CapturedLog> entries_;
    int hook_;
};

} // namespace testing_support
