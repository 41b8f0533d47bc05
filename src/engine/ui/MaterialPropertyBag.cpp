/*
 * Stores named float and vector values for an object and tells its graphic when they are written.
 * Every write, including Clear, ends in Written, which counts it and marks the material of the
 * graphic on the same object, so that a live graphic is queued for a rebuild. Reads change
 * nothing.
 */
#include "engine/ui/MaterialPropertyBag.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

void MaterialPropertyBag::SetFloat(std::string_view name, float value) {
    // The lookup uses the view directly; a std::string is built only when the name is new.
    auto it = floats_.find(name);
    if (it == floats_.end())
        floats_.emplace(std::string(name), value);
    else
        it->second = value;
    Written();
}

// A missing name yields the fallback without being stored, so HasFloat stays false afterwards.
float MaterialPropertyBag::GetFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

bool MaterialPropertyBag::HasFloat(std::string_view name) const {
    return floats_.find(name) != floats_.end();
}

// Vectors live in their own map, so one name can hold a float and a vector at once.
void MaterialPropertyBag::SetVector(std::string_view name, Vec4 value) {
    auto it = vectors_.find(name);
    if (it == vectors_.end())
        vectors_.emplace(std::string(name), value);
    else
        it->second = value;
    Written();
}

Vec4 MaterialPropertyBag::GetVector(std::string_view name, Vec4 fallback) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? fallback : it->second;
}

bool MaterialPropertyBag::HasVector(std::string_view name) const {
    return vectors_.find(name) != vectors_.end();
}

void MaterialPropertyBag::Clear() {
    floats_.clear();
    vectors_.clear();
    Written();
}

void MaterialPropertyBag::Written() {
    // Writing an equal value counts as well. The count rises even when there is no owner or
    // graphic to mark.
    ++writes_;
    if (SceneObject* o = OwnerPtr())
        if (Graphic* g = o->Get<Graphic>()) g->SetMaterialDirty();
}

} // namespace engine
