#pragma once
// The countdown red envelopes' service. For now only its start at login: for every countdown envelope of
// the template configuration that starts at login (or was started through StartCd), in list order, the
// envelope's server state ("GameBubble__" + its id) is fetched into QMGlobalData::cdRedDataDict; then the
// service counts as initialised. Failed fetches are logged and stay here. The envelopes' timers, listeners
// and pop-ups come with the reward screens.
#include <set>
#include <string>

namespace QM {

class QMCdRedManager {
  public:
    QMCdRedManager() = delete;

    static void Init();
    static bool IsInitialized() { return initialized; }
    // Marks the envelope "GameBubble__" + id as started; once initialised, fetches its state at once.
    static void StartCd(const std::string& id);

    static void ResetForTests();

  private:
    static void Fetch(const std::string& gameCode);

    static inline bool initialized = false;
    static inline std::set<std::string> started;
};

} // namespace QM
