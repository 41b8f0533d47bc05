/*
 * Searches the recorded calls, tracked events and posted messages, and turns an event's raw JSON
 * parameters into name and text pairs. The list queries return copies in stored order, so their
 * results stay usable after Clear.
 */
#include "host/java_sim/CallRecorder.h"

#include <nlohmann/json.hpp>

namespace host::java_sim {

// An index out of range, an argument that is not text and an empty text all give "".
std::string RecordedCall::TextArg(std::size_t i) const {
    if (i >= args.size()) return {};
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

std::string RecordedCall::ToString() const { return cls + "." + method + engine::java::Describe(args); }

// The pointer leads into this event's `params` and is valid only while they live unchanged.
const std::string* TrackedEvent::Param(std::string_view key) const {
    for (const auto& [k, v] : params)
        if (k == key) return &v;
    return nullptr;
}

TrackedEvent TrackedEvent::Parse(std::string name, std::string eventId, std::string configVersion,
                                 std::string paramsJson) {
    TrackedEvent e;
    e.name = std::move(name);
    e.eventId = std::move(eventId);
    e.configVersion = std::move(configVersion);
    e.paramsText = std::move(paramsJson);
    if (e.paramsText.empty()) return e;
    // The `false` turns exceptions off, so bad JSON comes back as discarded. ordered_json keeps
    // the members in the order of the text.
    auto parsed = nlohmann::ordered_json::parse(e.paramsText, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // The raw text stays in `paramsText` even when it cannot be used.
        e.paramsValid = false;
        return e;
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        e.params.emplace_back(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
    return e;
}

// "com.x.Foo" is found by its full name or by "Foo", the part after the last dot, but not by
// "x.Foo".
bool CallRecorder::ClassMatches(std::string_view full, std::string_view asked) {
    if (full == asked) return true;
    auto dot = full.rfind('.');
    return dot != std::string_view::npos && full.substr(dot + 1) == asked;
}

std::vector<RecordedCall> CallRecorder::CallsTo(std::string_view cls, std::string_view method) const {
    std::vector<RecordedCall> out;
    for (const auto& c : calls_)
        if (c.method == method && ClassMatches(c.cls, cls)) out.push_back(c);
    return out;
}

// Uses the same test as CallsTo, so it equals the size of that list without copying the calls.
std::size_t CallRecorder::Count(std::string_view cls, std::string_view method) const {
    std::size_t n = 0;
    for (const auto& c : calls_)
        if (c.method == method && ClassMatches(c.cls, cls)) ++n;
    return n;
}

std::vector<TrackedEvent> CallRecorder::EventsNamed(std::string_view name) const {
    std::vector<TrackedEvent> out;
    for (const auto& e : events_)
        if (e.name == name) out.push_back(e);
    return out;
}

std::vector<PostedMessage> CallRecorder::PostedTo(std::string_view objectName) const {
    std::vector<PostedMessage> out;
    for (const auto& m : posted_)
        if (m.objectName == objectName) out.push_back(m);
    return out;
}

void CallRecorder::Clear() {
    calls_.clear();
    events_.clear();
    posted_.clear();
}

} // namespace host::java_sim
