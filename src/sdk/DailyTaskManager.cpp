/*
 * Offers one process-wide task manager whose step report writes a log line and keeps no state.
 */
#include "sdk/DailyTaskManager.h"

#include "engine/platform/Log.h"

namespace QM {

DailyTaskManager& DailyTaskManager::GetInstance() {
    static DailyTaskManager manager;
    return manager;
}

void DailyTaskManager::CompleteStep(const std::string& kind) { engine::Log::Info("CompleteStep: " + kind); }

} // namespace QM
