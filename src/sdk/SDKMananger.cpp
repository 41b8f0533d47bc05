#include "sdk/SDKMananger.h"

#include "engine/platform/Log.h"

void SDKMananger::Track(const std::string& key) { engine::Log::Info("埋点：" + key); }

void SDKMananger::Track(const std::string& key, const std::string& count) {
    engine::Log::Info("埋点：" + key + " = " + count);
}
