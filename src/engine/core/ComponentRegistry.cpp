/*
 * Keeps two maps in step: names to entries, for creating, loading and testing components, and
 * types back to their printing names. Unknown names give null, false or no action.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/EngineComponents.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry* global = [] {
        static ComponentRegistry registry;
        // Gets the registry by reference because calling Global() here would re-enter the static's
        // own initialization.
        RegisterEngineComponents(registry);
        return &registry;
    }();
    return *global;
}

void ComponentRegistry::Add(std::string name, Entry e) {
    // A name that moves to another type stops being the old type's name.
    if (auto old = entries_.find(name); old != entries_.end() && old->second.type != e.type) {
        auto n = names_.find(old->second.type);
        if (n != names_.end() && n->second == name) names_.erase(n);
    }
    // Keeps an existing name, so a type added as A and then as B still prints as A. The name is
    // copied here because the next line moves it.
    names_.try_emplace(e.type, name);
    entries_.insert_or_assign(std::move(name), std::move(e));
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.create();
}

void ComponentRegistry::Load(std::string_view name, Component& c, const PropertyReader& p) const {
    auto it = entries_.find(name);
    if (it != entries_.end() && it->second.load) it->second.load(c, p);
}

bool ComponentRegistry::IsInstance(std::string_view name, const Component& c) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.isInstance(c);
}

const std::string* ComponentRegistry::NameOf(const Component& c) const {
    // typeid on the reference yields the dynamic type, and a derived type does not match its base.
    return NameOfType(std::type_index(typeid(c)));
}

const std::string* ComponentRegistry::NameOfType(std::type_index type) const {
    auto it = names_.find(type);
    return it == names_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& [name, e] : entries_) out.push_back(name);
    return out;
}

} // namespace engine
