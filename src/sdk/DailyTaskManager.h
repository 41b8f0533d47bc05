#pragma once
// The daily-task manager. For now only what the login and the WeChat binding call: the one instance and
// the completed-step report, which only logs (no progress is stored).
#include <memory>
#include <string>

namespace QM {

class DailyTaskManager {
  public:
    // The one manager, made on first use.
    static DailyTaskManager& GetInstance();
    // Logs "CompleteStep: " followed by the task kind.
    void CompleteStep(const std::string& kind);
};

} // namespace QM
