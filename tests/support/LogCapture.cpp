/*
 * Hooks into the engine log and stores messages under a mutex, since they can arrive from other
 * threads. Queries take the same mutex and scan the stored entries in order.
 */
#include "support/LogCapture.h"

namespace testing_support {

LogCapture::LogCapture(bool quiet) {
    if (quiet) engine::Log::SetConsole(false);
    // The hook captures this object, so it must be removed before the entries are destroyed.
    hook_ =
        engine::Log::AddHook([this](const std::string& m, const std::string& f, int l, engine::LogType t) {
            std::lock_guard lock(mutex_);
            entries_.push_back({m, f, l, t});
        });
}

LogCapture::~LogCapture() {
    engine::Log::RemoveHook(hook_);
    // Turns the console on even when this capture was not quiet.
    engine::Log::SetConsole(true);
}

std::vector<CapturedLog> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller can walk it during further logging.
    return entries_;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view text, engine::LogType type) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.type == type && e.message.find(text) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::Count(engine::LogType type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& e : entries_)
        if (e.type == type) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace testing_support
