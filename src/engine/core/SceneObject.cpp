/*
 * Implements one node of the object tree, which owns its children and components and holds a plain
 * pointer back to its parent. AttachChild and DetachChild keep ownership and that pointer in step
 * and run no callbacks. SetParent, SetActive and AddComponent change the node first and then call
 * the scene, which updates active states and runs component callbacks. Tree walks visit parents
 * before children, an order the scene relies on.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    // Children and components go first, while this object is still intact for them to look at.
    children_.clear();
    components_.clear();
}

SceneObject* SceneObject::Parent() const {
    // The hidden holders are reported as no parent, so root objects and detached prototypes look
    // parentless to callers.
    if (!parent_ || parent_ == &scene_->Root() || parent_ == &scene_->DetachedHolder()) return nullptr;
    return parent_;
}

// A copy, so a caller can destroy or move children while looping over the result.
std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

int SceneObject::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    int cur = SiblingIndex();
    int last = static_cast<int>(sib.size()) - 1;
    // A negative or too large index means the last place.
    if (index < 0 || index > last) index = last;
    if (index == cur) return;
    auto self = std::move(sib[cur]);
    sib.erase(sib.begin() + cur);
    // The index is the final position, counted after removal: moving A to 2 in A, B, C, D leaves
    // B, C, D and then gives B, C, A, D.
    sib.insert(sib.begin() + index, std::move(self));
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (IsDestroyed()) return;
    SceneObject* target = parent ? parent : &scene_->Root();
    // Such a move would form a cycle cut off from the root. This and the following checks come
    // before any change, so a refused move leaves the tree as it was.
    if (target == this || target->IsChildOf(this)) {
        Log::Error("SetParent: cannot move '" + name_ + "' under itself or its own descendant");
        return;
    }
    if (target->IsDestroyed()) {
        Log::Error("SetParent: the new parent of '" + name_ + "' is destroyed");
        return;
    }
    if (&target->GetScene() != scene_) {
        Log::Error("SetParent: the new parent of '" + name_ + "' belongs to another scene");
        return;
    }
    Vec3 worldPos, worldScale, worldEuler;
    // Read before the move, because these values depend on the old parent chain.
    if (keepWorld) {
        worldPos = transform_.Position();
        worldScale = transform_.LossyScale();
        worldEuler = transform_.LocalEulerAngles();
        for (SceneObject* p = parent_; p; p = p->parent_) worldEuler += p->transform_.LocalEulerAngles();
    }
    if (parent_ == target) {
        SetAsLastSibling();
    } else {
        // The owning pointer passes through self between the two lists. An object without a parent
        // has none to hand over, so the move ends there.
        std::unique_ptr<SceneObject> self = parent_ ? parent_->DetachChild(this) : nullptr;
        if (!self) return;
        target->AttachChild(std::move(self), -1);
    }
    if (keepWorld) {
        Vec3 parentScale{1, 1, 1};
        Vec3 parentEuler{};
        for (SceneObject* p = parent_; p; p = p->parent_) parentEuler += p->transform_.LocalEulerAngles();
        if (parent_) parentScale = parent_->transform_.LossyScale();
        // A world scale of 6 under a parent scale of 2 becomes a local scale of 3. A parent scale
        // of 0 leaves the value undivided.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        transform_.SetLocalScale({div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                                  div(worldScale.z, parentScale.z)});
        transform_.SetLocalEulerAngles(worldEuler - parentEuler);
        transform_.SetPosition(worldPos);
    }
    // Comes last, so the callbacks it triggers see the final parent and transform.
    scene_->OnAttached(*this);
}

// Inactive children are found too, and an empty path gives this object. Empty segments are
// skipped, so "a//b" works like "a/b".
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (seg.empty()) continue;
        const SceneObject* next = nullptr;
        // Only the first child with a matching name is followed. If two children are called "a"
        // and just the second contains "b", "a/b" finds nothing.
        for (auto& c : cur->children_)
            if (c->name_ == seg) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::FindDeep(std::string_view name, bool includeInactive) const {
    const SceneObject* found = nullptr;
    VisitSubtree(
        [&](const SceneObject& o) {
            // VisitSubtree has no early exit, so after a match the visitor turns down everything
            // that is left, which keeps the first hit in tree order.
            if (found) return false;
            if (!includeInactive && !o.activeInHierarchy_) return false;
            if (o.name_ == name) {
                found = &o;
                return false;
            }
            return true;
        },
        false);
    return const_cast<SceneObject*>(found);
}

std::string SceneObject::Path() const {
    std::string out = name_;
    // Parent() ends the loop at a root, giving "a/b/c" without a leading slash, a form Scene::Find
    // accepts.
    for (const SceneObject* p = Parent(); p; p = p->Parent()) out = p->name_ + "/" + out;
    return out;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::out_of_range("SceneObject::SetLayer: layer " + std::to_string(layer));
    layer_ = layer;
}

void SceneObject::SetActive(bool active) {
    if (IsDestroyed() || activeSelf_ == active) return;
    // This is the object's own flag only. Below an inactive parent the effective state stays false
    // and no callbacks run.
    activeSelf_ = active;
    scene_->OnAttached(*this);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // The owner is set and the component listed by now, so Wake can use both. On an inactive
    // object waking waits until the object is activated.
    if (activeInHierarchy_ && !IsDestroyed()) scene_->WakeAndEnable(*raw);
    return raw;
}

void SceneObject::VisitSubtree(const std::function<bool(const SceneObject&)>& visit, bool includeSelf) const {
    if (includeSelf) {
        if (!visit(*this)) return;
    }
    // The size is read again on each pass, so children appended by the visitor are visited too. A
    // false result skips an object's descendants but not its siblings.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->VisitSubtree(visit, true);
}

void SceneObject::AttachChild(std::unique_ptr<SceneObject> child, int index) {
    // Active states are left alone here; CreateObject copies the parent's and SetParent calls
    // OnAttached.
    child->parent_ = this;
    if (index < 0 || index >= static_cast<int>(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            // The caller becomes the owner, and dropping the result frees the whole subtree. Null
            // means the object is not a direct child.
            auto out = std::move(*it);
            children_.erase(it);
            out->parent_ = nullptr;
            return out;
        }
    return nullptr;
}

void SceneObject::CollectSubtree(std::vector<SceneObject*>& out) {
    // Parents come before their descendants; OnAttached depends on this to pass active states down
    // in one sweep.
    out.push_back(this);
    for (auto& c : children_) c->CollectSubtree(out);
}

} // namespace engine
