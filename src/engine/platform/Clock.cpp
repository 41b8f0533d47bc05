/*
 * Supplies wall-clock and steady time either from the system clocks or from manual values moved by
 * SetManual and Advance. Instants are held as UTC ticks of 100 ns, and local time is derived by
 * adding an offset in minutes. One mutex guards the mode, the manual values and the fixed offset;
 * helpers ending in Locked expect the caller to hold it already. Today, UnixMillis and UnixSeconds
 * take no lock themselves and go through a public method that does.
 */
#include "engine/platform/Clock.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

namespace engine {

namespace {

// 840 minutes, the limit in both directions for SetUtcOffsetMinutes.
constexpr int kMaxOffsetMinutes = 14 * 60;

std::int64_t NanosToTicks(std::int64_t nanos) {
    // Floor, so that instants before 1970 land on the tick at or before them.
    std::int64_t q = nanos / 100;
    // Division drops toward zero, so -150 ns first gives -1 with remainder -50 and is lowered to
    // -2. An exact -200 has no remainder and stays -2.
    if (nanos % 100 < 0) --q;
    return q;
}

// Offset of the C library's local zone at the instant `unixSeconds`, in whole minutes.
int DeviceOffsetMinutes(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // A failed conversion counts as UTC. On success tm_gmtoff holds seconds east of UTC with
    // summer time included, so 3600 becomes 60.
    if (!::localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

} // namespace

// The origin makes steady time count from construction. tzset is called because localtime_r need
// not load the time zone itself.
Clock::Clock() : origin_(std::chrono::steady_clock::now()) { ::tzset(); }

// Ignores manual mode and the adjustment; callers add steadyAdjustTicks_ where they need it.
std::int64_t Clock::RawSteadyTicks() const {
    auto elapsed = std::chrono::steady_clock::now() - origin_;
    return NanosToTicks(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

std::int64_t Clock::UtcTicksLocked() const {
    if (manual_) return manualUtcTicks_;
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
    return DateTime(DateTime::UnixEpochTicks + NanosToTicks(nanos)).Ticks();
}

// A fixed offset holds for every instant; the device zone is asked per instant, so summer and
// winter can differ.
int Clock::OffsetAtLocked(std::int64_t utcTicks) const {
    if (fixedOffset_) return *fixedOffset_;
    return DeviceOffsetMinutes(DateTime(utcTicks).ToUnixSeconds());
}

DateTime Clock::UtcNow() const {
    std::lock_guard lock(mutex_);
    return DateTime(UtcTicksLocked(), DateTimeKind::Utc);
}

DateTime Clock::Now() const {
    std::lock_guard lock(mutex_);
    // Sampled once, so the time and its offset belong to the same instant even next to a zone
    // switch.
    std::int64_t utc = UtcTicksLocked();
    return DateTime(utc, DateTimeKind::Local).AddMinutes(OffsetAtLocked(utc));
}

DateTime Clock::Today() const { return Now().Date(); }

int Clock::UtcOffsetMinutes() const {
    std::lock_guard lock(mutex_);
    return OffsetAtLocked(UtcTicksLocked());
}

int Clock::UtcOffsetMinutesAt(DateTime utc) const {
    std::lock_guard lock(mutex_);
    return OffsetAtLocked(utc.Ticks());
}

std::int64_t Clock::UnixMillis() const { return UtcNow().ToUnixMillis(); }

std::int64_t Clock::UnixSeconds() const { return UtcNow().ToUnixSeconds(); }

double Clock::SteadySeconds() const {
    std::lock_guard lock(mutex_);
    std::int64_t ticks = manual_ ? manualSteadyTicks_ : RawSteadyTicks() + steadyAdjustTicks_;
    return static_cast<double>(ticks) / TimeSpan::TicksPerSecond;
}

// A value of a kind other than Local is read as UTC.
DateTime Clock::ToLocal(DateTime time) const {
    if (time.Kind() == DateTimeKind::Local) return time;
    std::lock_guard lock(mutex_);
    return time.WithKind(DateTimeKind::Local).AddMinutes(OffsetAtLocked(time.Ticks()));
}

DateTime Clock::ToUtc(DateTime time) const {
    if (time.Kind() == DateTimeKind::Utc) return time;
    std::lock_guard lock(mutex_);
    DateTime local = time.WithKind(DateTimeKind::Utc);
    // The offset depends on the instant we are looking for: guess with the offset at the wall-clock
    // value read as UTC, then correct once with the offset at the guess (enough across a summer-time
    // switch; a local time inside the skipped hour resolves to one of its neighbours).
    DateTime guess = local.AddMinutes(-OffsetAtLocked(local.Ticks()));
    // Take a zone going from +60 to +120 at 01:00 UTC, and local 01:30. Read as UTC it gets +120,
    // so the guess is 23:30 the day before; there the offset is +60, which gives the right 00:30
    // UTC.
    return local.AddMinutes(-OffsetAtLocked(guess.Ticks()));
}

bool Clock::IsManual() const {
    std::lock_guard lock(mutex_);
    return manual_;
}

bool Clock::HasFixedZone() const {
    std::lock_guard lock(mutex_);
    return fixedOffset_.has_value();
}

void Clock::SetManual(DateTime utc, ManualZone zone) {
    std::lock_guard lock(mutex_);
    // Only the switch from system time captures the steady counter, so it carries on without a
    // jump. Calling again while manual moves the wall clock alone and ignores `zone`; a fixed
    // offset already set also wins over `zone`.
    if (!manual_) {
        manualSteadyTicks_ = RawSteadyTicks() + steadyAdjustTicks_;
        manual_ = true;
        if (!fixedOffset_ && zone == ManualZone::Utc) fixedOffset_ = 0;
    }
    manualUtcTicks_ = utc.Ticks();
}

void Clock::Advance(double seconds) {
    // The message is built under the lock but logged after its release, so logging never runs
    // while the mutex is held.
    std::string refused;
    {
        std::lock_guard lock(mutex_);
        if (!manual_) {
            refused = "Clock: Advance ignored, the clock is not manual";
        } else if (!std::isfinite(seconds) || seconds < 0) {
            refused = "Clock: Advance ignored, bad duration " + std::to_string(seconds);
        } else {
            // 1.5 seconds become 15,000,000 ticks. The cap is applied while the value is still a
            // double, because converting one too large for 64 bits is undefined.
            double raw = std::round(seconds * static_cast<double>(TimeSpan::TicksPerSecond));
            std::int64_t ticks = raw >= static_cast<double>(DateTime::MaxTicks)
                                     ? DateTime::MaxTicks
                                     : static_cast<std::int64_t>(raw);
            manualUtcTicks_ = DateTime(manualUtcTicks_).AddTicks(ticks).Ticks();
            // Lowering the counter first keeps the sum from overflowing; a step past the limit
            // ends exactly at MaxTicks.
            manualSteadyTicks_ = std::min(manualSteadyTicks_, DateTime::MaxTicks - ticks) + ticks;
        }
    }
    if (!refused.empty()) Log::Warning(refused);
}

// 900 becomes 840 with a warning. The offset applies in system and manual mode alike until
// UseSystem drops it.
void Clock::SetUtcOffsetMinutes(int minutes) {
    int clamped = std::clamp(minutes, -kMaxOffsetMinutes, kMaxOffsetMinutes);
    {
        std::lock_guard lock(mutex_);
        fixedOffset_ = clamped;
    }
    if (clamped != minutes)
        Log::Warning("Clock: UTC offset " + std::to_string(minutes) + " min out of range, using " +
                     std::to_string(clamped));
}

void Clock::UseSystem() {
    std::lock_guard lock(mutex_);
    // If manual time stands at 50 s and the raw counter at 20 s, the adjustment becomes 30 s and
    // the next reading continues from 50 s.
    if (manual_) {
        // Continue the steady counter from where manual time left it.
        steadyAdjustTicks_ = manualSteadyTicks_ - RawSteadyTicks();
        manual_ = false;
    }
    // Dropped even when the clock was not manual, so the device zone applies again.
    fixedOffset_.reset();
    ::tzset();
}

} // namespace engine
