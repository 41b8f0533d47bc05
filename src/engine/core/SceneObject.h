#pragma once
// An object of the scene tree: name, tag, parent, ordered children, active flags, a rect transform and an
// ordered list of components. Objects are created and destroyed through their Scene; see Component.h for
// the lifecycle order.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Scene;

class SceneObject final : public Object {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Scene& GetScene() const { return *scene_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    // The object's layer, 0 to 31 (0 by default): a number game code uses to tell kinds of objects
    // apart, for example drop targets. Not inherited by children.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    // Null for a root object of the scene (and for detached template objects).
    SceneObject* Parent() const;
    // Moves the object under `parent` (null: a root of the scene) as its last child. With
    // keepWorld the world position, rotation and scale are kept, otherwise the local values.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    std::vector<SceneObject*> Children() const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    bool IsChildOf(const SceneObject* ancestor) const;
    // Child by relative slash path ("a/b/c"); null when a segment is missing.
    SceneObject* Find(std::string_view path) const;
    // First object named `name` in this subtree (pre-order, this object excluded).
    SceneObject* FindDeep(std::string_view name, bool includeInactive = true) const;
    // Slash path from the scene root ("Canvas/Main/Button").
    std::string Path() const;

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Kept when the scene loads a new set of objects.
    bool SurvivesSceneLoad() const { return survive_; }
    void SetSurvivesSceneLoad(bool on) { survive_ = on; }

    RectTransform& Transform() { return transform_; }
    const RectTransform& Transform() const { return transform_; }

    // Components.
    template <class T, class... Args> T* Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponent(std::move(c));
        return raw;
    }
    // Takes ownership of a component (used by the template loader and clones).
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T> T* Get() const {
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetOrAdd() {
        if (T* t = Get<T>()) return t;
        return Add<T>();
    }
    // First component of type T on this object or below (pre-order).
    template <class T> T* GetInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(
            [&](const SceneObject& o) {
                if (found) return false;
                if (!includeInactive && !o.ActiveInHierarchy()) return false;
                found = o.Get<T>();
                return found == nullptr;
            },
            true);
        return found;
    }
    // Every component of type T in this subtree, in tree order.
    template <class T> std::vector<T*> GetAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(
            [&](const SceneObject& o) {
                if (!includeInactive && !o.ActiveInHierarchy()) return false;
                for (T* t : o.GetAll<T>()) out.push_back(t);
                return true;
            },
            true);
        return out;
    }
    // First component of type T on this object or an ancestor.
    template <class T> T* GetInParent() const {
        for (const SceneObject* o = this; o; o = o->Parent())
            if (T* t = o->Get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Pre-order walk; the visitor returns false to skip an object's children.
    void VisitSubtree(const std::function<bool(const SceneObject&)>& visit, bool includeSelf = true) const;

  private:
    friend class Scene;
    friend class Component;

    void AttachChild(std::unique_ptr<SceneObject> child, int index);
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);
    void CollectSubtree(std::vector<SceneObject*>& out);

    Scene* scene_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool survive_ = false;
    bool destroying_ = false;
};

} // namespace engine
