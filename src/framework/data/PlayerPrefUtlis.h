#pragma once
// Integer preferences by name on the current runtime's preference store.
#include <string_view>

class PlayerPrefUtlis {
  public:
    static void SetPlayerPref(std::string_view name, int value);
    // 0 when the key is absent (or holds a value of another type).
    static int GetPlayerPref(std::string_view name);
};
