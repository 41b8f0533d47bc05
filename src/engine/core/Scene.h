#pragma once
// The scene: owns every SceneObject (through a hidden root) and runs the component lifecycle.
#include "engine/core/SceneObject.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Runtime;

// Maps objects and components of a cloned subtree to their copies.
class CloneMap {
  public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }
    Object* Lookup(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    // A reference into the cloned subtree is redirected to the copy; others stay as they are.
    template <class T> void Remap(Ref<T>& ref) const {
        if (T* t = ref.Get())
            if (Object* c = Lookup(t)) ref.Reset(static_cast<T*>(dynamic_cast<T*>(c)));
    }
    template <class T> void Remap(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) Remap(r);
    }

  private:
    std::unordered_map<const Object*, Object*> map_;
};

class Scene {
  public:
    explicit Scene(Runtime* runtime = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime* GetRuntime() const { return runtime_; }

    // A new active object under `parent` (null: a root of the scene), as its last child.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // A new object kept outside the scene tree (never active): template prototypes live here.
    SceneObject* CreateDetached(std::string name);
    // Deep copy of `original` (objects, transforms, components; internal references remapped) placed under
    // `parent` (null: a root). The copy's components wake when it lands in an active part of the tree.
    SceneObject* Clone(const SceneObject& original, SceneObject* parent, bool keepWorld = false);

    // Deferred destruction: callbacks at once, memory freed by FlushDestroyed (end of frame).
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void FlushDestroyed();
    std::size_t PendingDestroyCount() const { return graveyard_.size() + componentGraveyard_.size(); }

    // "/a/b" or "a/b": from the roots of the scene.
    SceneObject* Find(std::string_view path) const;
    // First object of that name anywhere in the scene, in tree order.
    SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
    // Every object tagged `tag` anywhere in the scene, in tree order (objects being destroyed are gone
    // already); none for the empty tag, which means untagged. Inactive objects count only with
    // `includeInactive`; template prototypes never do.
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<SceneObject*> Roots() const;
    template <class T> T* FindComponent(bool includeInactive = false) const {
        return root_->GetInChildren<T>(includeInactive);
    }
    template <class T> std::vector<T*> FindComponents(bool includeInactive = false) const {
        return root_->GetAllInChildren<T>(includeInactive);
    }
    // Destroys every root object that is not marked to survive scene loads.
    void LoadEmpty();
    // Destroys every object (also survivors and detached prototypes) and frees them.
    void DestroyAll();

    // Frame steps used by the runtime.
    void RunPendingStarts();
    void UpdateAll(float dt);
    void BroadcastPause(bool paused);

    // Internal: the hidden root (active) and the holder of detached objects (inactive).
    SceneObject& Root() const { return *root_; }
    SceneObject& DetachedHolder() const { return *detached_; }

  private:
    friend class SceneObject;
    friend class Component;

    void OnAttached(SceneObject& object);
    void Activate(const std::vector<SceneObject*>& objects);
    void Deactivate(const std::vector<SceneObject*>& objects);
    void MakeLive(Component& c);
    void MakeNotLive(Component& c);
    void WakeAndEnable(Component& c);
    void QueueStart(Component& c);
    SceneObject* CloneRecursive(const SceneObject& original, SceneObject& parent, CloneMap& map,
                                std::vector<std::pair<Component*, const Component*>>& comps);

    Runtime* runtime_;
    std::unique_ptr<SceneObject> root_;
    std::unique_ptr<SceneObject> detached_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Component*> updateSnapshot_;
};

} // namespace engine
