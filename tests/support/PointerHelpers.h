#pragma once
// Pointer input by scene path for tests, on top of engine::InputDriver: a tap or drag that would land on
// something else than the named object (or names no object) sends nothing and fails the current test
// with the driver's message, reported at the caller's line. The result says whether it went through, so
// a test can stop: `if (!Tap(rt(), "Canvas/Ok")) return;`.
#include <source_location>
#include <string_view>

namespace engine {
class Runtime;
}

namespace testing_support {

bool Tap(engine::Runtime& rt, std::string_view path,
         std::source_location where = std::source_location::current());
// Press on `fromPath`, `steps` moves to `toPath`'s centre, release there; a frame after each event.
bool Drag(engine::Runtime& rt, std::string_view fromPath, std::string_view toPath, int steps = 5,
          std::source_location where = std::source_location::current());

} // namespace testing_support
