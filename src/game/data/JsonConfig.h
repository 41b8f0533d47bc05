#pragma once
// The top level of the built-in configuration text: one untyped JSON object per section.
#include <nlohmann/json.hpp>

namespace Parlor {

class JsonConfig {
  public:
    nlohmann::json Store;
    nlohmann::json task;
    nlohmann::json strategy;
    nlohmann::json map;
    nlohmann::json buyCatConfig;
    nlohmann::json GameConfig;
};

} // namespace Parlor
