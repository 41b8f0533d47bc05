#pragma once
// What the simulated Java side saw and sent: every static call in order, the analytics events taken
// apart, and every message it posted back.
#include "engine/platform/JavaBridge.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::java_sim {

struct RecordedCall {
    std::string cls;
    std::string method;
    std::vector<engine::java::Arg> args;
    std::uint64_t frame = 0; // the runtime's frame count when the call was made

    // The argument as text ("" when it is missing or not a text).
    std::string TextArg(std::size_t i) const;
    // "com.lumo3d.player.lumo.showMixtureAd(\"a1\", false)"
    std::string ToString() const;
};

// One trackEvent(name, eventId, configVersionId, paramsJson) call.
struct TrackedEvent {
    std::string name;
    std::string eventId;
    std::string configVersion;
    std::vector<std::pair<std::string, std::string>> params; // in the order of the JSON text
    std::string paramsText;                                  // as received
    bool paramsValid = true; // false: paramsText is neither empty nor a JSON object
    std::uint64_t frame = 0;

    // The value of a parameter, or null.
    const std::string* Param(std::string_view key) const;

    // Takes paramsJson apart: an empty text is no parameters; a JSON object gives its members in order
    // (texts as they are, other values as their JSON text); anything else leaves paramsValid false.
    static TrackedEvent Parse(std::string name, std::string eventId, std::string configVersion,
                              std::string paramsJson);
};

struct PostedMessage {
    std::string objectName;
    std::string method;
    std::string text;
    std::uint64_t frame = 0; // the frame it was posted in (delivered in the same or the next one)
};

class CallRecorder {
  public:
    void Record(RecordedCall call) { calls_.push_back(std::move(call)); }
    void Record(TrackedEvent event) { events_.push_back(std::move(event)); }
    void Record(PostedMessage message) { posted_.push_back(std::move(message)); }

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    const std::vector<TrackedEvent>& Events() const { return events_; }
    const std::vector<PostedMessage>& Posted() const { return posted_; }

    // Calls of `method` on `cls`, in order; `cls` is the full class name or its last part ("lumo").
    std::vector<RecordedCall> CallsTo(std::string_view cls, std::string_view method) const;
    std::size_t Count(std::string_view cls, std::string_view method) const;
    std::vector<TrackedEvent> EventsNamed(std::string_view name) const;
    std::vector<PostedMessage> PostedTo(std::string_view objectName) const;

    void Clear();

    // True when `asked` is the full class name or the part after its last '.'.
    static bool ClassMatches(std::string_view full, std::string_view asked);

  private:
    std::vector<RecordedCall> calls_;
    std::vector<TrackedEvent> events_;
    std::vector<PostedMessage> posted_;
};

} // namespace host::java_sim
