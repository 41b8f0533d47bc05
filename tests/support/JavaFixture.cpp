/*
 * Attaches a simulated Java side to a runtime and records messages sent to chosen receiver names.
 * Captured lists live in a map that the receiver callbacks write into, so the callbacks must be
 * gone before the map is.
 */
#include "support/JavaFixture.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

namespace testing_support {

JavaFixture::JavaFixture(engine::Runtime& rt, const nlohmann::json& settings)
    : rt_(rt), side_(host::java_sim::AttachTo(rt, settings)) {}

// The callbacks hold this fixture and pointers into its map, hence their removal first. A side
// that a test attached in place of this one stays attached.
JavaFixture::~JavaFixture() {
    engine::java::Bridge& bridge = rt_.Java();
    for (int id : receivers_) bridge.RemoveReceiver(id);
    if (bridge.Side() == side_) bridge.Detach();
}

void JavaFixture::ScriptAds(std::string_view adId, std::string_view script) {
    std::string why;
    auto parsed = host::java_sim::AdScript::Parse(script, &why);
    if (!parsed) {
        ADD_FAILURE() << "bad ad script '" << script << "': " << why;
        return;
    }
    side_->SetShowScript(adId, *parsed);
}

std::vector<JavaMessage>& JavaFixture::Capture(const std::string& objectName) {
    auto [it, added] = captured_.try_emplace(objectName);
    // Only the first call for a name adds a receiver; a second one would record messages twice.
    if (added) {
        std::vector<JavaMessage>* list = &it->second; // map nodes do not move
        receivers_.push_back(rt_.Java().AddReceiver(
            objectName, {}, [this, list](const std::string& method, const std::string& text) {
                list->push_back({method, text, rt_.Time().frameCount});
            }));
    }
    return it->second;
}

std::vector<std::string> JavaFixture::Methods(const std::string& objectName) const {
    std::vector<std::string> out;
    // A name that was never captured gives an empty list and is not added.
    auto it = captured_.find(objectName);
    if (it != captured_.end())
        for (const auto& m : it->second) out.push_back(m.method);
    return out;
}

} // namespace testing_support
