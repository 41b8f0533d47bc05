/*
 * Filters log messages, writes them to standard error and passes them to registered hooks. Both
 * Write and Always end in Emit, which decides and prints under the lock, then calls the hooks
 * after releasing it. The switch, the filter, their held flags and the hook list live in one
 * process-wide state, and the functions that use it lock its mutex first.
 */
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
    bool filterHeld = false;
    bool enabledHeld = false;
    int nextId = 1;
    std::vector<std::pair<int, Log::Hook>> hooks;
};
LogState& State() {
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState s;
    return s;
}
// On, and not below the filter (exceptions always pass). Called with the mutex held.
bool Admits(const LogState& s, LogType type) {
    // With the filter at Warning (1), Info (0) is dropped and Error (2) passes. The switch comes
    // first: when it is off, exceptions are stopped too.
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

namespace {
void Emit(LogType type, std::string_view msg, std::source_location loc, bool always) {
    auto& s = State();
    std::vector<std::pair<int, Log::Hook>> hooks;
    {
        std::lock_guard lock(s.mutex);
        const bool passes = Admits(s, type);
        if (s.console && (passes || always)) {
            // A string_view need not end in a zero, so the length is passed along with the
            // pointer.
            std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(msg.size()), msg.data());
        }
        if (!passes) return;
        // Hooks run from this copy, so one may add or remove hooks without disturbing the loop. A
        // hook removed after the copy is made can still receive this message.
        hooks = s.hooks;
    }
    std::string message(msg);
    std::string file(loc.file_name());
    for (auto& [id, hook] : hooks) hook(message, file, static_cast<int>(loc.line()), type);
}
} // namespace

void Log::Write(LogType type, std::string_view msg, std::source_location loc) { Emit(type, msg, loc, false); }

void Log::Always(LogType type, std::string_view msg, std::source_location loc) { Emit(type, msg, loc, true); }

bool Log::Passes(LogType type) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return Admits(s, type) && (s.console || !s.hooks.empty());
}

void Log::SetEnabled(bool on) {
    std::lock_guard lock(State().mutex);
    // A value set while held is discarded, not kept for the release.
    if (!State().enabledHeld) State().enabled = on;
}
bool Log::Enabled() {
    std::lock_guard lock(State().mutex);
    return State().enabled;
}
void Log::SetFilter(LogType minimum) {
    std::lock_guard lock(State().mutex);
    if (!State().filterHeld) State().filter = minimum;
}
void Log::HoldFilter(LogType minimum) {
    std::lock_guard lock(State().mutex);
    State().filter = minimum;
    State().filterHeld = true;
}
void Log::ReleaseFilter() {
    std::lock_guard lock(State().mutex);
    // Clears only the flag: the held minimum stays in force until the next SetFilter.
    State().filterHeld = false;
}
void Log::HoldEnabled(bool on) {
    std::lock_guard lock(State().mutex);
    State().enabled = on;
    State().enabledHeld = true;
}
void Log::ReleaseEnabled() {
    std::lock_guard lock(State().mutex);
    State().enabledHeld = false;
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
            // Erasing invalidates the iterator, so the loop must end here; ids are unique, so no
            // second match exists.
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
    s.filterHeld = false;
    s.enabledHeld = false;
    // nextId is left alone, so an id handed out before the reset cannot remove a hook added after
    // it.
    s.hooks.clear();
}

} // namespace engine
