/*
 * Reads a replaceable time source, shifts it by whole days and formats the result, with one mutex
 * guarding source and offset.
 */
#include "devserver/ServerClock.h"

#include <ctime>

namespace devserver {

void ServerClock::SetSource(Source source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void ServerClock::SetDayOffset(int days) {
    std::lock_guard lock(mutex_);
    dayOffset_ = days;
}

int ServerClock::DayOffset() const {
    std::lock_guard lock(mutex_);
    return dayOffset_;
}

ServerClock::TimePoint ServerClock::Now() const {
    Source source;
    int days = 0;
    {
        // Copied so that the source runs unlocked and may itself use this clock's setters.
        std::lock_guard lock(mutex_);
        source = source_;
        days = dayOffset_;
    }
    const TimePoint base = source ? source() : std::chrono::system_clock::now();
    // A day is a flat 24 hours, so the local time of day can move by an hour across a
    // daylight-saving change.
    return base + std::chrono::hours(24) * days;
}

long long ServerClock::Millis(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

long long ServerClock::Seconds(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::string ServerClock::LocalText(TimePoint t, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64];
    // Text that does not fit the 64 bytes gives 0, hence an empty result.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

} // namespace devserver
