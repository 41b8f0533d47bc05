/*
 * Forwards integer reads and writes to the current runtime's preferences.
 */
#include "framework/data/PlayerPrefUtlis.h"

#include "engine/core/Runtime.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Log.h"

void PlayerPrefUtlis::SetPlayerPref(std::string_view name, int value) {
    engine::Runtime* rt = engine::Runtime::Current();
    // Without a runtime the value is dropped; the caller learns of it only through the log.
    if (!rt) {
        engine::Log::Error("preferences: no runtime to store \"" + std::string(name) + "\"");
        return;
    }
    rt->Prefs().SetInt(name, value);
}

int PlayerPrefUtlis::GetPlayerPref(std::string_view name) {
    engine::Runtime* rt = engine::Runtime::Current();
    // The same 0 as for an absent key, apart from the log entry.
    if (!rt) {
        engine::Log::Error("preferences: no runtime to read \"" + std::string(name) + "\"");
        return 0;
    }
    return rt->Prefs().GetInt(name, 0);
}
