#pragma once
// The countdown red envelopes' service. Its start at login: for every countdown envelope of
// the template configuration that starts at login (or was started through StartCd), in list order, the
// envelope's server state ("GameBubble__" + its id) is fetched into QMGlobalData::cdRedDataDict; then the
// service counts as initialised. Failed fetches are logged and stay here.
//
// Listeners: the service keeps the listeners of envelopes the template configuration knows and tells
// the others' listeners OnAddelegateError. Until the reward screens bring the envelopes' timers and
// pop-ups, every open request is refused to the envelope's listeners with NoInitialized.
#include "sdk/rewards/CdRedDelegate.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM {

class QMCdRedManager {
  public:
    QMCdRedManager() = delete;

    static void Init();
    static bool IsInitialized() { return initialized; }
    // Marks the envelope "GameBubble__" + id as started; once initialised, fetches its state at once.
    // A listener given (null is accepted) is registered as AddDelegate does.
    static void StartCd(const std::string& id, std::shared_ptr<CdRedDelegate> listener = nullptr);
    // Registers a listener of the envelope "GameBubble__" + id (see above); a null one is ignored.
    static void AddDelegate(const std::string& id, std::shared_ptr<CdRedDelegate> listener);
    // Log "OpenAutoRed:", "OpenFixRed:" or "ShowAutoRedTrigger:" + id and ask the envelope to open.
    static void ShowAutoRed(const std::string& id);
    static void ShowFixRed(const std::string& id);
    static void ShowAutoRedTrigger(const std::string& id);

    static void ResetForTests();

  private:
    static void Fetch(const std::string& gameCode);
    // Tells the envelope's listeners that its open request was refused.
    static void RefuseShow(const std::string& id, QMRedDismissReason reason);

    // Listeners by envelope id, in registration order.
    static inline std::map<std::string, std::vector<std::shared_ptr<CdRedDelegate>>> listeners;

    static inline bool initialized = false;
    static inline std::set<std::string> started;
};

} // namespace QM
