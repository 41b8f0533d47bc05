#pragma once
// The process-wide registry of the reward systems: exactly one object per system type, registered under
// the type given to Register (not the object's own run-time type). Screens and tiles fetch a system by
// type and must allow for null. Still to come: Init, which creates and registers the systems after login.
#include "game/money/BaseSystem.h"

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace MoneySystem {

class MoneySystem {
  public:
    // The registry, created empty on first use.
    static MoneySystem& instance();

    // Puts `store` under the type T. A second object for a type already present is refused with an
    // error; the first one stays.
    template <class T> void Register(std::shared_ptr<T> store) {
        static_assert(std::is_base_of_v<BaseSystem, T>, "only reward systems can be registered");
        if (!store) {
            RefuseNull(typeid(T));
            return;
        }
        const std::type_index key(typeid(T));
        if (dictionary.count(key)) {
            RefuseSecond(typeid(T));
            return;
        }
        dictionary.emplace(key, std::move(store));
    }

    // The object registered under T, or null.
    template <class T> std::shared_ptr<T> GetModel() const {
        auto it = dictionary.find(std::type_index(typeid(T)));
        if (it == dictionary.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

    // Forgets every system. The game never calls it; tests use it to start from an empty registry.
    void Clear() { dictionary.clear(); }

  private:
    MoneySystem() = default;
    static void RefuseSecond(const std::type_info& type);
    static void RefuseNull(const std::type_info& type);

    std::map<std::type_index, std::shared_ptr<BaseSystem>> dictionary;
};

} // namespace MoneySystem
