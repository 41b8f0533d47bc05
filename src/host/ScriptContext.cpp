/*
 * Gives step handlers their two basic tools: advancing the run and finding objects. Frames go
 * through the host loop, and when it refuses one the run's end travels out of the handler as a
 * RunEnded exception. Lookups resolve the first path segment against the scene, then walk down
 * child by child, recording why they stopped.
 */
#include "host/ScriptContext.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Guarded.h"
#include "engine/core/Runtime.h"
#include "host/HostLoop.h"

#include <algorithm>
#include <typeinfo>

namespace host {

ScriptContext::ScriptContext(HostLoop& loop, std::ostream& out) : loop_(&loop), out_(&out) {}

engine::Runtime& ScriptContext::Runtime() const { return loop_->Runtime(); }

void ScriptContext::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        if (!loop_->Frame()) throw RunEnded(loop_->EndReason());
}

void ScriptContext::RunSeconds(double seconds) {
    // The small allowance absorbs rounding. Sixty frames of 1/60 s may add up to slightly less
    // than 1, and without it a request for one second could run a 61st frame.
    double end = loop_->Elapsed() + seconds - 1e-6;
    while (loop_->Elapsed() < end)
        if (!loop_->Frame()) throw RunEnded(loop_->EndReason());
}

void ScriptContext::RunSecondsInFrames(double seconds, float frame) {
    const double end = loop_->Elapsed() + seconds;
    for (;;) {
        // The remainder is measured afresh before each frame, so rounding does not pile up: 1 s in
        // frames of 0.3 runs 0.3, 0.3, 0.3 and about 0.1. `frame` must be positive, or the
        // remainder would not shrink.
        const double left = end - loop_->Elapsed();
        if (left < 1e-6) return;
        if (!loop_->Frame(static_cast<float>(std::min<double>(frame, left))))
            throw RunEnded(loop_->EndReason());
    }
}

namespace {

// Walks `rest` (a relative slash path) down from `from`, explaining the first segment that is missing.
engine::SceneObject* Walk(engine::SceneObject* from, std::string_view rest, std::string* why) {
    engine::SceneObject* cur = from;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty segments are skipped, so "A//B/" means the same as "A/B".
        if (seg.empty()) continue;
        engine::SceneObject* next = cur->Find(seg);
        // An object already marked destroyed counts as missing, so a step does not act on it.
        if (!next || next->IsDestroyed()) {
            if (why) *why = "no child '" + std::string(seg) + "' under " + cur->Path();
            return nullptr;
        }
        cur = next;
    }
    return cur;
}

} // namespace

engine::SceneObject* ScriptContext::Find(std::string_view path, std::string* why) const {
    engine::Scene& scene = Runtime().GetScene();
    if (path.starts_with('/')) {
        while (path.starts_with('/')) path.remove_prefix(1);
        if (path.empty()) {
            if (why) *why = "the path names no object";
            return nullptr;
        }
        auto slash = path.find('/');
        // Without a slash `slash` is npos, and substr then takes the whole path as the first
        // segment.
        std::string_view first = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        engine::SceneObject* root = nullptr;
        // Inactive roots match too, so a path with a leading slash can reach objects that a bare
        // name cannot.
        for (engine::SceneObject* r : scene.Roots())
            if (r->Name() == first && !r->IsDestroyed()) {
                root = r;
                break;
            }
        if (!root) {
            if (why) *why = "no root object '" + std::string(first) + "'";
            return nullptr;
        }
        return Walk(root, rest, why);
    }
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (first.empty()) {
        if (why) *why = "the path names no object";
        return nullptr;
    }
    engine::SceneObject* start = scene.FindByName(first, false);
    if (!start || start->IsDestroyed()) {
        if (why) {
            *why = "no active object named '" + std::string(first) + "'";
            // This second search includes inactive objects but only improves the message; the
            // lookup still fails.
            if (engine::SceneObject* hidden = scene.FindByName(first, true))
                *why += " (an inactive one is at /" + hidden->Path() + ")";
        }
        return nullptr;
    }
    return Walk(start, rest, why);
}

engine::SceneObject& ScriptContext::Require(std::string_view path) const {
    std::string why;
    engine::SceneObject* o = Find(path, &why);
    if (!o) throw StepError("no object at '" + std::string(path) + "': " + why);
    return *o;
}

devserver::Server& ScriptContext::RequireLocalServer(std::string_view step) const {
    if (!server_)
        throw StepError(std::string(step) +
                        " needs the in-process reward server; this run uses another one (--server)");
    return *server_;
}

std::string ComponentName(const engine::Component& c) {
    if (const std::string* name = engine::ComponentRegistry::Global().NameOf(c)) return *name;
    return engine::TypeName(typeid(c));
}

} // namespace host
