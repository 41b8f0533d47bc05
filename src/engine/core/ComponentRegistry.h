#pragma once
// Component types by name, for the template loader and for printing.
//
// Each entry knows how to create an empty component of its type and how to fill it from the properties
// of a template (its loader, see PropertyReader). The engine's own types are registered by
// RegisterEngineComponents (the global registry does that when it is first used); game code registers
// its types through explicit registration functions called at start:
//
//   ComponentRegistry::Global().Register<Parlor::TipsPanel>(
//       "Parlor::TipsPanel", [](Parlor::TipsPanel& c, const PropertyReader& p) {
//           c.layerIndex = p.Int("layerIndex", c.layerIndex);
//           c.text = p.Component<engine::Text>("text");
//       });
//
// Registering a name again replaces its entry. A type registered under several names prints as the first.
#include "engine/core/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class PropertyReader;

class ComponentRegistry {
  public:
    template <class T> using Loader = std::function<void(T&, const PropertyReader&)>;

    // The registry used by the resource loader, with the engine's types already in it.
    static ComponentRegistry& Global();

    template <class T> void Register(std::string name, Loader<T> loader = {}) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        Entry e;
        e.type = std::type_index(typeid(T));
        e.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        e.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if (loader)
            e.load = [fn = std::move(loader)](Component& c, const PropertyReader& p) {
                fn(static_cast<T&>(c), p);
            };
        Add(std::move(name), std::move(e));
    }

    bool Has(std::string_view name) const { return entries_.find(name) != entries_.end(); }
    // A new component of the named type; null when the name is not registered.
    std::unique_ptr<Component> Create(std::string_view name) const;
    // Runs the loader of the named type on `c` (which must be of that type). Does nothing without a loader.
    void Load(std::string_view name, Component& c, const PropertyReader& p) const;
    // Whether `c` is of the named type or derives from it; false for an unknown name.
    bool IsInstance(std::string_view name, const Component& c) const;

    // The registered name of the dynamic type of `c` (null when that exact type is not registered).
    const std::string* NameOf(const Component& c) const;
    const std::string* NameOfType(std::type_index type) const;
    // Every registered name, sorted.
    std::vector<std::string> Names() const;

  private:
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        std::function<std::unique_ptr<Component>()> create;
        std::function<bool(const Component&)> isInstance;
        std::function<void(Component&, const PropertyReader&)> load;
    };
    void Add(std::string name, Entry e);

    std::map<std::string, Entry, std::less<>> entries_;
    std::unordered_map<std::type_index, std::string> names_;
};

} // namespace engine
