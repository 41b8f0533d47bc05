/*
 * Requests the state of countdown envelopes from the game server and files each answer in
 * QMGlobalData::cdRedDataDict. StartCd may come before Init: the code is then only remembered in
 * `started`, and Init fetches it if its envelope is configured. `started` and the fetched states
 * are keyed by the prefixed code, while `listeners` is keyed by the bare id.
 */
#include "sdk/QMCdRedManager.h"

#include "engine/platform/Log.h"
#include "sdk/config/QMTemplateConfig.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/GameNet.h"

#include <algorithm>
#include <utility>

namespace QM {

namespace {
// Id "3" gives the code "GameBubble__3".
constexpr const char* kCodePrefix = "GameBubble__";
}

void QMCdRedManager::Init() {
    if (std::shared_ptr<QMTemplateConfig> config = QMTemplateConfig::Instance()) {
        for (const CdRedInfo& info : config->cdRedInfos) {
            const std::string gameCode = kCodePrefix + info.Id;
            if (info.autoStartCd || started.count(gameCode) != 0) Fetch(gameCode);
        }
    }
    // Set even when there is no configuration; from here on StartCd fetches by itself.
    initialized = true;
}

void QMCdRedManager::StartCd(const std::string& id, std::shared_ptr<CdRedDelegate> listener) {
    const std::string gameCode = kCodePrefix + id;
    started.insert(gameCode);
    if (listener) AddDelegate(id, std::move(listener));
    // Before Init the entry in `started` stands in for the request.
    if (initialized) Fetch(gameCode);
}

void QMCdRedManager::AddDelegate(const std::string& id, std::shared_ptr<CdRedDelegate> listener) {
    if (!listener) return;
    bool known = false;
    if (std::shared_ptr<QMTemplateConfig> config = QMTemplateConfig::Instance()) {
        for (const CdRedInfo& info : config->cdRedInfos) known = known || info.Id == id;
    }
    // A listener for an unconfigured id is told so at once and not kept, so it hears nothing of
    // later shows.
    if (!known) {
        engine::Log::Warning("QMCdRedManager: no countdown envelope " + id + " in the configuration");
        listener->OnAddelegateError();
        return;
    }
    auto& kept = listeners[id];
    // Compared by pointer: adding the same listener twice for one id keeps it once, so it is told
    // once per refusal.
    if (std::find(kept.begin(), kept.end(), listener) == kept.end()) kept.push_back(std::move(listener));
}

void QMCdRedManager::ShowAutoRed(const std::string& id) {
    engine::Log::Info("OpenAutoRed:" + id);
    RefuseShow(id, QMRedDismissReason::NoInitialized);
}

void QMCdRedManager::ShowFixRed(const std::string& id) {
    engine::Log::Info("OpenFixRed:" + id);
    RefuseShow(id, QMRedDismissReason::NoInitialized);
}

void QMCdRedManager::ShowAutoRedTrigger(const std::string& id) {
    engine::Log::Info("ShowAutoRedTrigger:" + id);
    RefuseShow(id, QMRedDismissReason::NoInitialized);
}

void QMCdRedManager::RefuseShow(const std::string& id, QMRedDismissReason reason) {
    // Uses find instead of operator[], which would insert an empty list for an unknown id.
    auto it = listeners.find(id);
    if (it == listeners.end()) return;
    // A copy: a listener may register or reset while it is told.
    const std::vector<std::shared_ptr<CdRedDelegate>> told = it->second;
    for (const auto& listener : told) listener->OnShowFailed(reason);
}

void QMCdRedManager::Fetch(const std::string& gameCode) {
    GameNet* game = GameNet::Instance.Get();
    if (!game) {
        engine::Log::Warning("QMCdRedManager: no game client for " + gameCode);
        return;
    }
    // The callback captures only the code, not the manager, and writes to static data, so it does
    // not depend on the manager when the answer arrives.
    game->FetchGameInfoDynamic(gameCode, [gameCode](bool success, const std::optional<std::string>& code,
                                                    const std::optional<std::string>&,
                                                    std::shared_ptr<GameDataDynamic> data) {
        if (success && data) {
            // Replaces an earlier state of the same code; a failed fetch leaves the earlier one in
            // place.
            QMGlobalData::cdRedDataDict[gameCode] = std::move(data);
            return;
        }
        engine::Log::Warning("QMCdRedManager: state of " + gameCode + " not fetched (code " +
                             code.value_or("none") + ")");
    });
}

void QMCdRedManager::ResetForTests() {
    initialized = false;
    started.clear();
    listeners.clear();
}

} // namespace QM
