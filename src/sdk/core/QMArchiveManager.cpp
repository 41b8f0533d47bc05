/*
 * Reads and writes small integers in the runtime's preference store under fixed or dated keys. The
 * public accessors go through GetFlag and SetFlag or straight to GetInt and SetInt, which ask
 * Store for the preferences on every call; the turntable getter asks Store itself. No state is
 * held here, so a value written is found again only under the same key, and for dated keys only on
 * the same date.
 */
#include "sdk/core/QMArchiveManager.h"

#include "engine/core/Runtime.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"

namespace QM {

namespace {

// The result belongs to the runtime and is null without one, so callers must test it; `what` is
// only the verb for the log line.
engine::Preferences* Store(std::string_view key, const char* what) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) {
        engine::Log::Error(std::string("QMArchiveManager: no runtime to ") + what + " \"" + std::string(key) +
                           "\"");
        return nullptr;
    }
    return &rt->Prefs();
}

} // namespace

// Exactly 1 counts as true: a missing key reads 0 and a stored 2 also gives false.
bool QMArchiveManager::GetFlag(std::string_view key) { return GetInt(key) == 1; }

void QMArchiveManager::SetFlag(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

int QMArchiveManager::GetInt(std::string_view key) {
    engine::Preferences* prefs = Store(key, "read");
    return prefs ? prefs->GetInt(key, 0) : 0;
}

void QMArchiveManager::SetInt(std::string_view key, int value) {
    if (engine::Preferences* prefs = Store(key, "store")) prefs->SetInt(key, value);
}

bool QMArchiveManager::WaitRed() { return GetFlag(kWaitRedKey); }
void QMArchiveManager::WaitRed(bool value) { SetFlag(kWaitRedKey, value); }
bool QMArchiveManager::HasWatchVideo() { return GetFlag(kHasVideoKey); }
void QMArchiveManager::HasWatchVideo(bool value) { SetFlag(kHasVideoKey, value); }
bool QMArchiveManager::HasReward() { return GetFlag(kHasRewardKey); }
void QMArchiveManager::HasReward(bool value) { SetFlag(kHasRewardKey, value); }
bool QMArchiveManager::HasBubble() { return GetFlag(kHasBubbleKey); }
void QMArchiveManager::HasBubble(bool value) { SetFlag(kHasBubbleKey, value); }

// The date is part of the key, so a counter starts from 0 on a date with nothing stored, without
// any reset step.
int QMArchiveManager::PassCloseCount() { return GetInt(TodayKey(kPassCloseCountKey)); }
void QMArchiveManager::PassCloseCount(int value) { SetInt(TodayKey(kPassCloseCountKey), value); }
int QMArchiveManager::PassCloseInsCount() { return GetInt(TodayKey(kPassCloseInsCountKey)); }
void QMArchiveManager::PassCloseInsCount(int value) { SetInt(TodayKey(kPassCloseInsCountKey), value); }

int QMArchiveManager::GetCdBoxInsCount(std::string_view gameCode) { return GetInt(TodayKey(gameCode)); }
void QMArchiveManager::SetCdBoxInsCount(std::string_view gameCode, int value) {
    SetInt(TodayKey(gameCode), value);
}

bool QMArchiveManager::HasTurntableReward() {
    engine::Preferences* prefs = Store(kTurntableHasRewardKey, "read");
    return prefs && prefs->HasKey(kTurntableHasRewardKey);
}
void QMArchiveManager::HasTurntableReward(bool value) { SetFlag(kTurntableHasRewardKey, value); }

// The separator keeps dates apart: 11 January gives "1_11" and 1 November "11_1", which would both
// be "111" without it.
std::string QMArchiveManager::DaySuffix(const engine::DateTime& localDate) {
    return std::to_string(localDate.Month()) + "_" + std::to_string(localDate.Day());
}

std::string QMArchiveManager::TodayKey(std::string_view key) {
    engine::Runtime* rt = engine::Runtime::Current();
    // The bare key never reaches the preferences through the counters, because Store finds no
    // runtime either and returns null.
    if (!rt) return std::string(key);
    return std::string(key) + DaySuffix(rt->GetClock().Now());
}

} // namespace QM
