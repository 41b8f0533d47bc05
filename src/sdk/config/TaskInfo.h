#pragma once
// One daily-task kind that the app supports (an element of the template configuration's taskInfos).
#include <string>

namespace QM {

struct TaskInfo {
    std::string taskType;
};

} // namespace QM
