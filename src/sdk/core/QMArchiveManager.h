#pragma once
// The SDK's small local archive: named flags and per-day counters on the runtime's preference store,
// read and written straight through (no caching). Flags are stored as the integers 1 and 0.
//
// A per-day key is the key followed by the local month, "_" and the local day of the month, in decimal
// without leading zeros and without a year (on 5 March "ARCHIVE_PASS_CLOSE_COUNT" becomes
// "ARCHIVE_PASS_CLOSE_COUNT3_5"). The date is the runtime clock's local date at the moment of the call;
// keys of past days stay, and the same key comes back on the same date a year later.
//
// Without a live runtime the getters answer their default and the setters log an error and store
// nothing. Main thread only.
#include "engine/platform/DateTime.h"

#include <string>
#include <string_view>

namespace QM {

class QMArchiveManager {
  public:
    QMArchiveManager() = delete;

    static constexpr const char* kWaitRedKey = "QMARCHIVE_RED_WAIT";
    static constexpr const char* kHasVideoKey = "QMARCHIVE_HAS_VIDEO";
    static constexpr const char* kHasRewardKey = "QMARCHIVE_HAS_REWARD";
    static constexpr const char* kHasBubbleKey = "ARCHIVE_HAS_BUBBLE";
    static constexpr const char* kPassCloseCountKey = "ARCHIVE_PASS_CLOSE_COUNT";
    static constexpr const char* kPassCloseInsCountKey = "ARCHIVE_PASS_CLOSE_INS_COUNT";
    static constexpr const char* kTurntableHasRewardKey = "ARCHIVE_TURNTABLE_HAS_REWARD";

    // The opened timed red envelope waits unclaimed.
    static bool WaitRed();
    static void WaitRed(bool value);
    // A rewarded video has ended at least once on this install.
    static bool HasWatchVideo();
    static void HasWatchVideo(bool value);
    // A reward has been taken at least once.
    static bool HasReward();
    static void HasReward(bool value);
    // The bubble envelope has been shown once.
    static bool HasBubble();
    static void HasBubble(bool value);

    // Level-pass envelopes closed today, and interstitials shown today after such closes.
    static int PassCloseCount();
    static void PassCloseCount(int value);
    static int PassCloseInsCount();
    static void PassCloseInsCount(int value);

    // Interstitials shown today for the countdown envelope of a game code (key: the code + today).
    static int GetCdBoxInsCount(std::string_view gameCode);
    static void SetCdBoxInsCount(std::string_view gameCode, int value);

    // True once the key exists at all, whatever it holds; the setter stores 1 or 0.
    static bool HasTurntableReward();
    static void HasTurntableReward(bool value);

    // The per-day suffix of a local date: month + "_" + day ("3_5", "12_31", "1_11").
    static std::string DaySuffix(const engine::DateTime& localDate);
    // `key` + the suffix of today's local date on the runtime's clock (just `key` without a runtime).
    static std::string TodayKey(std::string_view key);

  private:
    static bool GetFlag(std::string_view key);
    static void SetFlag(std::string_view key, bool value);
    static int GetInt(std::string_view key);
    static void SetInt(std::string_view key, int value);
};

} // namespace QM
