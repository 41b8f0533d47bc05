#pragma once
// Critically damped approach of `current` to `target` in about `smoothTime` seconds (a spring without
// overshoot): returns the value after `dt` seconds; `velocity` is the caller's state and carries over
// between calls. The result never passes the target; reaching it sets the velocity to 0.
namespace engine {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

} // namespace engine
