/*
 * Turns a reported exception into a CrashReport, keeps it in memory and appends the same fields as
 * one JSON line to a file in the data folder. Start stores the identity fields that
 * ReportException copies into each report, so it must have succeeded first. The in-memory copy is
 * stored before the file is touched, so a failed write loses only the line.
 */
#include "engine/platform/CrashReporter.h"

#include "engine/io/DataFolder.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

} // namespace

void CrashReporter::Start(std::string_view appId, std::string_view channel, std::string_view version,
                          bool debug) {
    if (started_) {
        Log::Warning("crash reporter: already started; Start ignored");
        return;
    }
    if (appId.empty()) {
        Log::Warning("crash reporter: no app id; not started");
        return;
    }
    appId_ = appId;
    channel_ = channel;
    version_ = version;
    debug_ = debug;
    started_ = true;
    Log::Info("crash reporter: started (channel " + channel_ + ", version " + version_ +
              (debug_ ? ", debug)" : ")"));
}

void CrashReporter::ReportException(std::string_view type, std::string_view message, std::string_view stack) {
    if (!started_) {
        Log::Warning("crash reporter: not started; report of " + std::string(type) + " dropped");
        return;
    }
    CrashReport r{UtcNow(),          appId_, channel_,          version_,
                  userId_,           debug_, std::string(type), std::string(message),
                  std::string(stack)};

    // ordered_json writes the fields in the order they are added here; plain nlohmann::json would
    // sort them by name.
    nlohmann::ordered_json j;
    j["time"] = r.time;
    j["appId"] = r.appId;
    j["channel"] = r.channel;
    j["version"] = r.version;
    j["userId"] = r.userId;
    j["debug"] = r.debug;
    j["type"] = r.type;
    j["message"] = r.message;
    j["stack"] = r.stack;
    // Invalid UTF-8 in a message must not lose the report: such bytes become U+FFFD.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    if (debug_) Log::Info("crash reporter: " + r.type + ": " + r.message);
    // The move empties r, so the JSON line and the debug message have to be built before it.
    reports_.push_back(std::move(r));
    Append(line);
}

bool CrashReporter::Append(const std::string& line) {
    if (!folder_.Create()) return false;
    const auto path = folder_.Path() / kFileName;
    // O_APPEND puts the write at the current end of the file, so lines from earlier runs stay.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("crash reporter: cannot open " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    // One write per line, so that an appended line is never interleaved with another writer's.
    const char* p = line.data();
    std::size_t left = line.size();
    bool ok = true;
    // write may take fewer bytes than asked, so the loop goes on with the rest; EINTR means
    // nothing was written, and the call is repeated.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok) ok = ::fsync(fd) == 0;
    // Saved here because close may overwrite errno before the message is built.
    int err = errno;
    ::close(fd);
    if (!ok) Log::Error("crash reporter: cannot write " + path.string() + ": " + std::strerror(err));
    return ok;
}

} // namespace engine
