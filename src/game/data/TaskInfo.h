#pragma once
// One task text of the built-in configuration.
#include <string>

namespace Parlor {

class TaskInfo {
  public:
    int id = 0; // a task kind
    std::string describe;
    int taget = 0; // target count
};

} // namespace Parlor
