#include "sdk/QMCdRedManager.h"

#include "engine/platform/Log.h"
#include "sdk/config/QMTemplateConfig.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/GameNet.h"

namespace QM {

namespace {
constexpr const char* kCodePrefix = "GameBubble__";
}

void QMCdRedManager::Init() {
    if (std::shared_ptr<QMTemplateConfig> config = QMTemplateConfig::Instance()) {
        for (const CdRedInfo& info : config->cdRedInfos) {
            const std::string gameCode = kCodePrefix + info.Id;
            if (info.autoStartCd || started.count(gameCode) != 0) Fetch(gameCode);
        }
    }
    initialized = true;
}

void QMCdRedManager::StartCd(const std::string& id) {
    const std::string gameCode = kCodePrefix + id;
    started.insert(gameCode);
    if (initialized) Fetch(gameCode);
}

void QMCdRedManager::Fetch(const std::string& gameCode) {
    GameNet* game = GameNet::Instance.Get();
    if (!game) {
        engine::Log::Warning("QMCdRedManager: no game client for " + gameCode);
        return;
    }
    game->FetchGameInfoDynamic(gameCode, [gameCode](bool success, const std::optional<std::string>& code,
                                                    const std::optional<std::string>&,
                                                    std::shared_ptr<GameDataDynamic> data) {
        if (success && data) {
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
}

} // namespace QM
