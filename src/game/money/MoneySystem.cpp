#include "game/money/MoneySystem.h"

#include "engine/platform/Log.h"

namespace MoneySystem {

MoneySystem& MoneySystem::instance() {
    static MoneySystem registry;
    return registry;
}

void MoneySystem::RefuseSecond(const std::type_info& type) {
    engine::Log::Error(std::string("MoneySystem: a system of type ") + type.name() +
                       " is already registered; the new one is refused");
}

void MoneySystem::RefuseNull(const std::type_info& type) {
    engine::Log::Error(std::string("MoneySystem: refused a null system of type ") + type.name());
}

} // namespace MoneySystem
