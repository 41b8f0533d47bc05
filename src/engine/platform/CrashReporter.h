#pragma once
// Stand-in for the crash-reporting service client. After Start it records every reported exception as
// one JSON line in "crash_reports.jsonl" of the data folder (what the real client would upload) and
// keeps the reports of this run for tests to read. Before Start, reports are dropped with a warning.
//
// A line holds, in this order: time (UTC, ISO 8601), appId, channel, version, userId, debug, type,
// message, stack; nothing else (no keys or tokens). The log never shows the user id, and the report's
// text only in debug mode.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFolder;

struct CrashReport {
    std::string time;
    std::string appId;
    std::string channel;
    std::string version;
    std::string userId;
    bool debug = false;
    std::string type;
    std::string message;
    std::string stack;
};

class CrashReporter {
  public:
    static constexpr const char* kFileName = "crash_reports.jsonl";

    explicit CrashReporter(DataFolder& folder) : folder_(folder) {}

    // Starts the client once; a second call, or one without an app id, is ignored with a warning.
    void Start(std::string_view appId, std::string_view channel, std::string_view version, bool debug);
    bool Started() const { return started_; }

    // May be called before or after Start; later reports carry the new id.
    void SetUserId(std::string_view userId) { userId_ = userId; }

    void ReportException(std::string_view type, std::string_view message, std::string_view stack);

    // Reports accepted in this run, oldest first (also those whose line could not be written).
    const std::vector<CrashReport>& Reports() const { return reports_; }

    const std::string& AppId() const { return appId_; }
    const std::string& Channel() const { return channel_; }
    const std::string& Version() const { return version_; }
    const std::string& UserId() const { return userId_; }
    bool Debug() const { return debug_; }

  private:
    bool Append(const std::string& line);

    DataFolder& folder_;
    bool started_ = false;
    std::string appId_;
    std::string channel_;
    std::string version_;
    std::string userId_;
    bool debug_ = false;
    std::vector<CrashReport> reports_;
};

} // namespace engine
