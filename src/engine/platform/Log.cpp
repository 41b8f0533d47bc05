#include "engine/platform/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct LogState {
    std::recursive_mutex mutex;
    bool enabled = true;
    bool console = true;
    LogType filter = LogType::Info;
    int nextId = 1;
    std::vector<std::pair<int, Log::Hook>> hooks;
};
LogState& State() {
    static LogState s;
    return s;
}
// On, and not below the filter (exceptions always pass). Called with the mutex held.
bool Admits(const LogState& s, LogType type) {
    return s.enabled && (type == LogType::Exception || static_cast<int>(type) >= static_cast<int>(s.filter));
}
} // namespace

const char* LogTypeName(LogType t) {
    switch (t) {
    case LogType::Info:
        return "info";
    case LogType::Warning:
        return "warning";
    case LogType::Error:
        return "error";
    case LogType::Exception:
        return "exception";
    }
    return "?";
}

void Log::Write(LogType type, std::string_view msg, std::source_location loc) {
    auto& s = State();
    std::vector<std::pair<int, Hook>> hooks;
    {
        std::lock_guard lock(s.mutex);
        if (!Admits(s, type)) return;
        if (s.console) {
            std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(msg.size()), msg.data());
        }
        hooks = s.hooks;
    }
    std::string message(msg);
    std::string file(loc.file_name());
    for (auto& [id, hook] : hooks) hook(message, file, static_cast<int>(loc.line()), type);
}

bool Log::Passes(LogType type) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return Admits(s, type) && (s.console || !s.hooks.empty());
}

void Log::SetEnabled(bool on) {
    std::lock_guard lock(State().mutex);
    State().enabled = on;
}
bool Log::Enabled() {
    std::lock_guard lock(State().mutex);
    return State().enabled;
}
void Log::SetFilter(LogType minimum) {
    std::lock_guard lock(State().mutex);
    State().filter = minimum;
}
LogType Log::Filter() {
    std::lock_guard lock(State().mutex);
    return State().filter;
}
void Log::SetConsole(bool on) {
    std::lock_guard lock(State().mutex);
    State().console = on;
}
int Log::AddHook(Hook hook) {
    std::lock_guard lock(State().mutex);
    int id = State().nextId++;
    State().hooks.emplace_back(id, std::move(hook));
    return id;
}
void Log::RemoveHook(int id) {
    std::lock_guard lock(State().mutex);
    auto& h = State().hooks;
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it->first == id) {
            h.erase(it);
            return;
        }
}
void Log::Reset() {
    std::lock_guard lock(State().mutex);
    auto& s = State();
    s.enabled = true;
    s.console = true;
    s.filter = LogType::Info;
    s.hooks.clear();
}

} // namespace engine
