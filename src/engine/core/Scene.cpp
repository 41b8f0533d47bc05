/*
 * Keeps the object tree and takes components through Wake, OnEnable, Start, Update, OnDisable and
 * OnDestroy. Objects hang below one of two hidden holders: an active root for the scene and an
 * inactive one for prototypes and for clones under construction. Flag changes and moves end in
 * OnAttached, which recomputes active states and then wakes or disables components. Components
 * that become live are queued for RunPendingStarts, and UpdateAll passes over them until they have
 * started. Destroy runs callbacks at once but parks the memory until FlushDestroyed. Callbacks may
 * change the tree, so loops work on snapshots, Refs or indexes.
 */
#include "engine/core/Scene.h"

#include "engine/core/Guarded.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// A component's routines end when it stops being live or is destroyed.
void StopRoutines(Scene& scene, Component& c) {
    // A scene can be built without a runtime; there is then no scheduler to ask.
    if (Runtime* rt = scene.GetRuntime()) rt->Routines().StopAllFor(c);
}

} // namespace

Scene::Scene(Runtime* runtime) : runtime_(runtime) {
    root_ = std::make_unique<SceneObject>(*this, "");
    // Set directly, since the root has no parent to derive its state from. Everything below takes
    // its effective state from the parent chain.
    root_->activeInHierarchy_ = true;
    detached_ = std::make_unique<SceneObject>(*this, "");
    detached_->activeSelf_ = false;
}

Scene::~Scene() { DestroyAll(); }

void Scene::DestroyAll() {
    // Children() returns a copy of the list, which is needed because Destroy removes each object
    // from the real one.
    for (SceneObject* r : root_->Children()) Destroy(r);
    for (SceneObject* r : detached_->Children()) Destroy(r);
    FlushDestroyed();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* target = parent ? parent : root_.get();
    if (target->IsDestroyed()) {
        Log::Error("CreateObject: parent of '" + name + "' is destroyed");
        target = root_.get();
    }
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = obj.get();
    target->AttachChild(std::move(obj), -1);
    // No callbacks are needed here: the new object has no components yet, so copying the parent's
    // effective state is enough.
    raw->activeInHierarchy_ = target->activeInHierarchy_;
    return raw;
}

SceneObject* Scene::CreateDetached(std::string name) {
    return CreateObject(std::move(name), detached_.get());
}

std::vector<SceneObject*> Scene::Roots() const { return root_->Children(); }

SceneObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // SceneObject::Find returns its starting object for an empty path, so without this check "/"
    // would hand out the hidden root.
    if (path.empty()) return nullptr;
    return root_->Find(path);
}

SceneObject* Scene::FindByName(std::string_view name, bool includeInactive) const {
    return root_->FindDeep(name, includeInactive);
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<SceneObject*> out;
    if (tag.empty()) return out;
    // Returning false for an inactive object skips its whole subtree, and the final false leaves
    // out the hidden root itself.
    root_->VisitSubtree(
        [&](const SceneObject& o) {
            if (!includeInactive && !o.activeInHierarchy_) return false;
            if (o.tag_ == tag) out.push_back(const_cast<SceneObject*>(&o));
            return true;
        },
        false);
    return out;
}

void Scene::LoadEmpty() {
    // Only the flag of a root counts: a marked child below an unmarked root is destroyed with it.
    for (SceneObject* r : root_->Children())
        if (!r->survive_) Destroy(r);
}

// Brings the active state of `object`'s subtree up to date after a flag change or a move, then runs
// the callbacks for the objects whose state changed.
void Scene::OnAttached(SceneObject& object) {
    std::vector<SceneObject*> subtree;
    object.CollectSubtree(subtree);
    std::vector<SceneObject*> activated, deactivated;
    // The subtree lists parents before children, so each object reads a parent state that is
    // already up to date. If A is switched off above an active B, A becomes false first and B then
    // follows from it. All flags are final before the first callback runs.
    for (SceneObject* o : subtree) {
        bool parentActive = o->parent_ && o->parent_->activeInHierarchy_;
        bool now = o->activeSelf_ && parentActive && !o->IsDestroyed();
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        (now ? activated : deactivated).push_back(o);
    }
    if (!deactivated.empty()) Deactivate(deactivated);
    if (!activated.empty()) Activate(activated);
}

void Scene::Activate(const std::vector<SceneObject*>& objects) {
    // Callbacks of earlier objects may destroy or deactivate later ones, so each is looked up and
    // checked again when its turn comes.
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (auto& r : refs) {
        SceneObject* o = r.Get();
        if (!o || !o->activeInHierarchy_) continue;
        // By index, because Wake or OnEnable may add components and reallocate the list. One added
        // that way was already handled by AddComponent, and WakeAndEnable finds nothing left to
        // do.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (!o->activeInHierarchy_ || o->IsDestroyed()) break;
            Component* c = o->components_[i].get();
            if (!c->IsDestroyed()) WakeAndEnable(*c);
        }
    }
}

void Scene::Deactivate(const std::vector<SceneObject*>& objects) {
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (auto& r : refs) {
        SceneObject* o = r.Get();
        // An object that an earlier OnDisable switched back on is skipped, so its components stay
        // live.
        if (!o || o->activeInHierarchy_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->IsDestroyed()) MakeNotLive(*c);
        }
    }
}

void Scene::WakeAndEnable(Component& c) {
    Ref<Component> ref(&c);
    if (!c.woken_) {
        // Set before the call so that a nested activation cannot run Wake twice. Wake comes once
        // in a component's life, even if it is disabled; OnEnable also needs enabled_ and an
        // active owner.
        c.woken_ = true;
        Guarded(c, "Wake", [&] { c.Wake(); });
        if (!ref) return;
    }
    // Checked after Wake, which may have disabled the component, deactivated its owner or already
    // made it live.
    if (c.enabled_ && c.owner_->activeInHierarchy_ && !c.live_) MakeLive(c);
}

void Scene::MakeLive(Component& c) {
    c.live_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    // OnEnable may have disabled or destroyed the component; no Start is queued then.
    if (!c.IsDestroyed() && c.live_) QueueStart(c);
}

void Scene::MakeNotLive(Component& c) {
    // Pairs the callbacks: OnDisable runs only for a component that was made live before.
    if (!c.live_) return;
    c.live_ = false;
    StopRoutines(*this, c);
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Scene::QueueStart(Component& c) {
    // Start runs at most once. startQueued_ prevents a second entry when a component is switched
    // off and on again before the queue is processed.
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.emplace_back(&c);
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->IsDestroyed() || object->destroying_) return;
    if (object == root_.get() || object == detached_.get()) return;
    std::vector<SceneObject*> subtree;
    object->CollectSubtree(subtree);
    // The whole subtree is marked before any callback, so a nested Destroy of one of these objects
    // returns at once. The OnDisable calls then all come before the first OnDestroy.
    for (SceneObject* o : subtree) o->destroying_ = true;
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->IsDestroyed()) MakeNotLive(*c);
        }
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->IsDestroyed() || c->destroying_) continue;
            c->destroying_ = true;
            // A component that never woke, such as one on a prototype, gets no OnDestroy.
            if (c->woken_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    // Callbacks may have added children or components; they go with the object.
    subtree.clear();
    object->CollectSubtree(subtree);
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            // Stops routines that OnDisable or OnDestroy may have started after the first stop in
            // MakeNotLive.
            StopRoutines(*this, *c);
            c->live_ = false;
            c->MarkDestroyed();
        }
        o->activeInHierarchy_ = false;
        o->MarkDestroyed();
    }
    if (object->parent_) {
        // Only the top object changes hands; its descendants stay owned by their parents and are
        // freed along with it.
        if (auto owned = object->parent_->DetachChild(object)) graveyard_.push_back(std::move(owned));
    }
}

void Scene::Destroy(Component* c) {
    if (!c || c->IsDestroyed() || c->destroying_) return;
    c->destroying_ = true;
    MakeNotLive(*c);
    if (c->woken_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    StopRoutines(*this, *c);
    c->live_ = false;
    c->MarkDestroyed();
    // The component stays in its object's list (marked dead) until the end of the frame, so that loops
    // over an object's components are not disturbed.
}

void Scene::FlushDestroyed() {
    // Dead components of live objects.
    root_->VisitSubtree([&](const SceneObject& co) {
        auto& o = const_cast<SceneObject&>(co);
        for (auto it = o.components_.begin(); it != o.components_.end();) {
            if ((*it)->IsDestroyed()) {
                // Moved aside instead of freed here, so no component destructor runs while this
                // list is being walked.
                componentGraveyard_.push_back(std::move(*it));
                it = o.components_.erase(it);
            } else {
                ++it;
            }
        }
        return true;
    });
    // Freeing may run destructors that destroy nothing further, but loop to be safe.
    while (!graveyard_.empty() || !componentGraveyard_.empty()) {
        // The lists are emptied first, so anything a destructor adds lands in fresh ones and is
        // picked up by the next round. Components go before objects, while their owners still
        // exist.
        auto objs = std::move(graveyard_);
        auto comps = std::move(componentGraveyard_);
        graveyard_.clear();
        componentGraveyard_.clear();
        comps.clear();
        objs.clear();
    }
}

void Scene::RunPendingStarts() {
    // A Start queued by another Start lands in the new list and waits for the next call.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : pending) {
        Component* c = r.Get();
        if (!c) continue;
        // Cleared even if the component is no longer live, so that enabling it later can queue it
        // again.
        c->startQueued_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            Guarded(*c, "Start", [&] { c->Start(); });
        }
    }
}

void Scene::UpdateAll(float dt) {
    // Components that are created or enabled during the updates are not in the snapshot and get
    // their first Update in a later frame.
    updateSnapshot_.clear();
    root_->VisitSubtree([&](const SceneObject& o) {
        if (!o.activeInHierarchy_) return false;
        for (auto& c : o.components_)
            if (c->live_ && c->started_) updateSnapshot_.push_back(c.get());
        return true;
    });
    // Objects are freed only at the end of the frame, so the pointers stay valid; state is re-checked.
    for (Component* c : updateSnapshot_) {
        if (c->IsDestroyed() || !c->live_) continue;
        Guarded(*c, "Update", [&] { c->Update(dt); });
    }
}

void Scene::BroadcastPause(bool paused) {
    std::vector<Ref<Component>> targets;
    root_->VisitSubtree([&](const SceneObject& o) {
        // Inactive and disabled components are told as well; having woken is enough.
        for (auto& c : o.components_)
            if (c->woken_ && !c->IsDestroyed()) targets.emplace_back(c.get());
        return true;
    });
    for (auto& r : targets)
        if (Component* c = r.Get()) Guarded(*c, "OnPause", [&] { c->OnPause(paused); });
}

SceneObject* Scene::Clone(const SceneObject& original, SceneObject* parent, bool keepWorld) {
    if (original.IsDestroyed()) {
        Log::Error("Clone: '" + original.Name() + "' is destroyed");
        return nullptr;
    }
    // Checked first: a copy that cannot be placed would be left behind, detached and never woken.
    if (parent && (parent->IsDestroyed() || &parent->GetScene() != this)) {
        Log::Error("Clone: the parent for the copy of '" + original.Name() +
                   "' is destroyed or in another scene");
        return nullptr;
    }
    CloneMap map;
    std::vector<std::pair<Component*, const Component*>> comps;
    // Built under the inactive holder, so no copied component wakes while its references still
    // point at the originals.
    SceneObject* copy = CloneRecursive(original, *detached_, map, comps);
    // Waits for the complete map, because a component may refer to an object that is copied after
    // it. SetParent then wakes the finished copy if it lands in an active place.
    for (auto& [c, o] : comps) c->RemapReferences(map);
    copy->SetParent(parent, keepWorld);
    return copy;
}

SceneObject* Scene::CloneRecursive(const SceneObject& original, SceneObject& parent, CloneMap& map,
                                   std::vector<std::pair<Component*, const Component*>>& comps) {
    SceneObject* copy = CreateObject(original.name_, &parent);
    map.Add(&original, copy);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    // The copy keeps its own flag, but its effective state is left to OnAttached when it is
    // placed.
    copy->activeInHierarchy_ = false;
    copy->transform_.CopyValuesFrom(original.transform_);
    for (auto& c : original.components_) {
        if (c->IsDestroyed()) continue;
        auto cc = c->CloneComponent();
        cc->owner_ = copy;
        map.Add(c.get(), cc.get());
        comps.emplace_back(cc.get(), c.get());
        // Added directly instead of through AddComponent; waking is left to the final SetParent.
        copy->components_.push_back(std::move(cc));
    }
    for (auto& child : original.children_)
        if (!child->IsDestroyed()) CloneRecursive(*child, *copy, map, comps);
    return copy;
}

} // namespace engine
