#pragma once
// What a script step's handler works with: the runtime, the frame loop, the output and the in-process
// reward server (when there is one), plus object lookup by script path.
//
// Script paths: one starting with "/" is taken from the scene root; otherwise the first segment names the
// first active object of that name in tree order and the rest is a path relative to it.
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
class SceneObject;
class Component;
} // namespace engine

namespace devserver {
class Server;
}

namespace host {

class HostLoop;

// Thrown by a handler to fail its step; the message is the reason shown after "FAIL line N: ".
class StepError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Thrown when the run ends (time limit, stop request) while a step is running frames.
class RunEnded : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScriptContext {
  public:
    ScriptContext(HostLoop& loop, std::ostream& out);

    engine::Runtime& Runtime() const;
    HostLoop& Loop() const { return *loop_; }
    std::ostream& Out() const { return *out_; }

    // Frames through the host loop; throw RunEnded when the run ends first.
    void RunFrames(int count);
    void RunSeconds(double seconds);
    // Runs `seconds` of game time in frames of `frame` seconds (the last one shorter); fast clock only.
    void RunSecondsInFrames(double seconds, float frame);

    // The object at a script path, or null; `why` (optional) says where the lookup stopped.
    engine::SceneObject* Find(std::string_view path, std::string* why = nullptr) const;
    // Like Find, but fails the step when there is no such object.
    engine::SceneObject& Require(std::string_view path) const;

    // The reward server running in this process; none when the run talks to another one (--server).
    void SetLocalServer(devserver::Server* server) { server_ = server; }
    devserver::Server* LocalServer() const { return server_; }
    // Like LocalServer, but fails the step `step` when there is none.
    devserver::Server& RequireLocalServer(std::string_view step) const;

  private:
    HostLoop* loop_;
    std::ostream* out_;
    devserver::Server* server_ = nullptr;
};

// The registered type name of a component ("engine::Image"), else its C++ type name.
std::string ComponentName(const engine::Component& c);

} // namespace host
