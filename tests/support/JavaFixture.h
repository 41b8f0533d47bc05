#pragma once
// Test helper: a simulated Java side attached to a runtime, its recorder and ad scripts at hand, and a
// capture of the messages that reach a receiver name (for tests that have no component to receive them).
//
//   engine::Runtime rt;
//   testing_support::JavaFixture java(rt, {{"ads", {{"show", "show,fail,hide"}}}});
//   auto& heard = java.Capture("ImpController");
//   rt.Java().OpenClass(host::java_sim::kAdClass);
//   rt.Java().CallVoid(host::java_sim::kAdClass, "showMixtureAd", {std::string("a1"), false});
//   rt.RunFor(3);  // heard: MixtureShow, MixtureFail, MixtureHide
#include "host/java_sim/SimulatedJavaSide.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Runtime;
}

namespace testing_support {

struct JavaMessage {
    std::string method;
    std::string text;
    std::uint64_t frame = 0; // the frame it was delivered in
    bool operator==(const JavaMessage&) const = default;
};

class JavaFixture {
  public:
    explicit JavaFixture(engine::Runtime& rt, const nlohmann::json& settings = nlohmann::json::object());
    // Removes the capture receivers and detaches the side if it is still the attached one. The fixture
    // must not outlive the runtime.
    ~JavaFixture();
    JavaFixture(const JavaFixture&) = delete;
    JavaFixture& operator=(const JavaFixture&) = delete;

    host::java_sim::SimulatedJavaSide& Sim() { return *side_; }
    const std::shared_ptr<host::java_sim::SimulatedJavaSide>& SimPtr() const { return side_; }
    const host::java_sim::CallRecorder& Recorder() const { return side_->Recorder(); }

    std::vector<host::java_sim::RecordedCall> Calls(std::string_view cls, std::string_view method) const {
        return Recorder().CallsTo(cls, method);
    }
    std::vector<host::java_sim::TrackedEvent> Events(std::string_view name) const {
        return Recorder().EventsNamed(name);
    }

    // The show script of an ad id ("*": all); a script that does not parse fails the test.
    void ScriptAds(std::string_view adId, std::string_view script);

    // Starts capturing messages to `objectName` (again: the same list); the list fills as frames deliver
    // and may be cleared by the test.
    std::vector<JavaMessage>& Capture(const std::string& objectName);
    // The methods captured for `objectName`, in order.
    std::vector<std::string> Methods(const std::string& objectName) const;

  private:
    engine::Runtime& rt_;
    std::shared_ptr<host::java_sim::SimulatedJavaSide> side_;
    std::map<std::string, std::vector<JavaMessage>> captured_;
    std::vector<int> receivers_;
};

} // namespace testing_support
