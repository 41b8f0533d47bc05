/*
 * Turns tap and drag results from the input driver into test failures at the caller's line. The
 * location is a default argument in the header, so it is evaluated at the call and passed down.
 */
#include "support/PointerHelpers.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/input/InputDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

namespace {
// Adds a non-fatal failure, so the test goes on unless the caller looks at the returned value.
bool Report(const engine::TapResult& result, const std::source_location& where) {
    if (!result) ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message;
    return result.ok;
}
} // namespace

bool Tap(engine::Runtime& rt, std::string_view path, std::source_location where) {
    return Report(engine::InputDriver(rt).Tap(path), where);
}

bool Drag(engine::Runtime& rt, std::string_view fromPath, std::string_view toPath, int steps,
          std::source_location where) {
    engine::Scene& scene = rt.GetScene();
    const engine::SceneObject* from = scene.Find(fromPath);
    const engine::SceneObject* to = scene.Find(toPath);
    // The driver takes references for a drag, so missing objects are reported before it is
    // reached.
    if (!from) return Report({false, "drag: no object at '" + std::string(fromPath) + "'"}, where);
    if (!to) return Report({false, "drag: no object at '" + std::string(toPath) + "'"}, where);
    return Report(engine::InputDriver(rt).Drag(*from, *to, steps), where);
}

} // namespace testing_support
