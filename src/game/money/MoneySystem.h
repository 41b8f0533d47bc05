#pragma once
// The process-wide registry of the reward systems: exactly one object per system type, registered under
// the type given to Register (not the object's own run-time type). Screens and tiles fetch a system by
// type and must allow for null.
//
// Init fills it once per run, after login: it asks the server game "GameLanternCat" for its state and
// registers the two lucky wheels, the new-player tasks and the timed production reward; the walking-step
// and merge-level rewards join when that answer offers them (a failed answer leaves them out for the
// run). Main thread only.
#include "game/money/BaseSystem.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace QM {
struct GameData;
}

namespace MoneySystem {

class MoneySystem {
  public:
    // The registry, created empty on first use.
    static MoneySystem& instance();

    // Creates and registers the reward systems. `success` is not read. Runs once: a later call is logged
    // and does nothing.
    void Init(bool success);

    // Puts `store` under the type T. A null object, or a second object for a type already present, is
    // refused with an error (the first one stays); false when refused.
    template <class T> bool Register(std::shared_ptr<T> store) {
        static_assert(std::is_base_of_v<BaseSystem, T>, "only reward systems can be registered");
        if (!store) {
            RefuseNull(typeid(T));
            return false;
        }
        const std::type_index key(typeid(T));
        if (dictionary.count(key)) {
            RefuseSecond(typeid(T));
            return false;
        }
        dictionary.emplace(key, std::move(store));
        return true;
    }

    // The object registered under T, or null.
    template <class T> std::shared_ptr<T> GetModel() const {
        auto it = dictionary.find(std::type_index(typeid(T)));
        if (it == dictionary.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

    // Forgets every system and that Init ran; answers to an earlier Init are then ignored. The game
    // never calls it; tests use it to start from an empty registry.
    void Clear();

  private:
    MoneySystem() = default;
    static void RefuseSecond(const std::type_info& type);
    static void RefuseNull(const std::type_info& type);

    // The answer to the "GameLanternCat" state request of Init.
    void OnLanternCatState(bool success, const std::optional<std::string>& code,
                           const std::optional<std::string>& errMsg,
                           const std::shared_ptr<QM::GameData>& data);

    std::map<std::type_index, std::shared_ptr<BaseSystem>> dictionary;
    bool initialized = false;
    // Counts Clear calls, so that an answer to an Init before a Clear is recognised.
    unsigned generation = 0;
};

} // namespace MoneySystem
