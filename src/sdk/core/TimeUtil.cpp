/*
 * Keeps a clock from one server time stamp and the engine counter read when it arrived.
 * SetServerTime stores both, applies the zone and records the day; GetRealDateTime then adds the
 * elapsed whole seconds, and FromSeconds shifts the sum by the zone offset. IsNextDay compares
 * that result with the recorded day and moves it on. All of this is shared static state, so a new
 * zone offset also changes what StampToDateTime returns.
 */
#include "sdk/core/TimeUtil.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace QM {

double TimeUtil::serverTimeStamp = 0;
double TimeUtil::realtimeSinceStartup = 0;
const engine::DateTime TimeUtil::since{1970, 1, 1, 0, 0, 0};
engine::DateTime TimeUtil::currentDay{};
int TimeUtil::timeZoneMinutes = 0;
std::function<std::string()> TimeUtil::zoneSource;

namespace {

// The whole text as a signed 64-bit integer (an optional leading "-" or "+", then digits only).
std::int64_t ParseInteger(std::string_view text, const char* what) {
    std::string_view digits = text;
    // from_chars accepts a leading minus but not a plus, so the plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // The error code catches text without a number and values beyond 64 bits; the pointer check
    // catches trailing characters, as in "12a".
    if (digits.empty() || ec != std::errc() || ptr != end)
        throw std::invalid_argument(std::string("QM::TimeUtil: ") + what + " is not an integer: \"" +
                                    std::string(text) + "\"");
    return value;
}

// isdigit is undefined for negative values, which a plain char can hold for non-ASCII bytes, hence
// the cast.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

void TimeUtil::SetZoneSource(std::function<std::string()> source) { zoneSource = std::move(source); }

void TimeUtil::SetServerTime(const std::optional<std::string>& timeStamp) {
    const std::string zone = zoneSource ? zoneSource() : std::string();
    SetServerTime(timeStamp, zone);
}

void TimeUtil::SetServerTime(const std::optional<std::string>& timeStamp, std::string_view zoneText) {
    // Parsing comes before any assignment, so a throw leaves the clock as it was.
    const std::int64_t millis = timeStamp ? ParseInteger(*timeStamp, "server time") : 0;
    // Integer division drops the milliseconds: 1999 becomes 1 second.
    serverTimeStamp = static_cast<double>(millis / 1000);
    realtimeSinceStartup = RealtimeNow();
    ApplyZone(zoneText);
    // This must follow ApplyZone, since the offset decides the date: 57600 seconds is 16:00 on 1
    // January 1970 at offset 0, but already 2 January at offset 480.
    currentDay = GetRealDateTime().Date();
}

void TimeUtil::ApplyZone(std::string_view zoneText) {
    if (zoneText.empty()) return;
    if (std::optional<int> minutes = ParseZone(zoneText)) {
        timeZoneMinutes = *minutes;
        return;
    }
    engine::Log::Warning("QM::TimeUtil: unreadable time zone \"" + std::string(zoneText) + "\", keeping " +
                         std::to_string(timeZoneMinutes) + " minutes");
}

std::optional<int> TimeUtil::ParseZone(std::string_view zoneText) {
    std::size_t i = 0;
    while (i < zoneText.size() && !IsDigit(zoneText[i])) ++i;
    if (i == zoneText.size()) return std::nullopt;
    // The sign is the last one written before the first digit.
    bool west = false;
    // Scans backwards from the first digit; testing k before decrementing it ends the unsigned
    // loop at index 0 without wrapping round.
    for (std::size_t k = i; k-- > 0;) {
        if (zoneText[k] == '-' || zoneText[k] == '+') {
            west = zoneText[k] == '-';
            break;
        }
    }
    std::size_t runEnd = i;
    while (runEnd < zoneText.size() && IsDigit(zoneText[runEnd])) ++runEnd;
    const std::string_view run = zoneText.substr(i, runEnd - i);
    int hours = 0;
    int minutes = 0;
    // Receives at most two digits from each call below, so the sum cannot overflow.
    auto number = [](std::string_view digits) {
        int v = 0;
        for (char c : digits) v = v * 10 + (c - '0');
        return v;
    };
    if (run.size() <= 2) {
        hours = number(run);
        // Only a colon straight after the hours introduces minutes; other text there is ignored.
        // "+8:3" is rejected because two minute digits are required.
        if (runEnd < zoneText.size() && zoneText[runEnd] == ':') {
            std::size_t m = runEnd + 1;
            std::size_t mEnd = m;
            while (mEnd < zoneText.size() && IsDigit(zoneText[mEnd])) ++mEnd;
            if (mEnd - m != 2) return std::nullopt;
            minutes = number(zoneText.substr(m, 2));
        }
    } else if (run.size() <= 4) {
        // The last two digits are the minutes, so "0530" and "530" both give 5 hours 30.
        hours = number(run.substr(0, run.size() - 2));
        minutes = number(run.substr(run.size() - 2));
    } else {
        return std::nullopt;
    }
    // The bounds let through at most 14:59 either way, enough for the largest real offset, UTC+14.
    if (hours > 14 || minutes > 59) return std::nullopt;
    const int total = hours * 60 + minutes;
    // "-05:30" gives 5 * 60 + 30 = 330, returned as -330.
    return west ? -total : total;
}

engine::DateTime TimeUtil::GetRealDateTime() {
    // Fractions are dropped so the clock moves in whole seconds: synchronised at 10.4 and read at
    // 15.2, it has advanced by 4.
    const double elapsed = std::trunc(RealtimeNow() - realtimeSinceStartup);
    return FromSeconds(static_cast<std::int64_t>(serverTimeStamp) + static_cast<std::int64_t>(elapsed));
}

bool TimeUtil::IsNextDay() {
    // Zero stands for no server time yet, which includes a synchronisation with a missing text.
    if (serverTimeStamp == 0) return false;
    const engine::DateTime today = GetRealDateTime().Date();
    if (today == currentDay) return false;
    // Recording the new day makes the next call on the same date return false, so one caller uses
    // up the change for all others.
    currentDay = today;
    return true;
}

// Takes seconds, unlike SetServerTime, which takes milliseconds.
engine::DateTime TimeUtil::StampToDateTime(std::string_view timeStamp) {
    return FromSeconds(ParseInteger(timeStamp, "time stamp"));
}

// The offset is added into the value itself: 0 seconds at offset 480 gives 08:00 on 1 January
// 1970.
engine::DateTime TimeUtil::FromSeconds(std::int64_t seconds) {
    return since.AddTicks((static_cast<std::int64_t>(timeZoneMinutes) * 60 + seconds) *
                          engine::TimeSpan::TicksPerSecond);
}

double TimeUtil::RealtimeNow() {
    engine::Runtime* rt = engine::Runtime::Current();
    // Without a runtime the counter reads 0, so a clock synchronised in that state stands still at
    // the server time.
    return rt ? rt->Time().realtimeSinceStartup : 0.0;
}

void TimeUtil::Reset() {
    // Zero here also keeps IsNextDay false until the next synchronisation.
    serverTimeStamp = 0;
    realtimeSinceStartup = 0;
    currentDay = engine::DateTime();
    timeZoneMinutes = 0;
    zoneSource = nullptr;
}

} // namespace QM
