// The test screen's behaviour: its click shows the rewarded video "block_refresh" through the ad bridge.
#include "sdk/ui/NewBehaviourScript.h"

#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "sdk/ads/SdkMgr.h"

#include <memory>
#include <string>

namespace {

constexpr const char* kAdClass = host::java_sim::kAdClass;

class NewBehaviourScriptTest : public testing_support::RuntimeFixture {
  protected:
    void TearDown() override {
        java.reset();
        RuntimeFixture::TearDown();
    }
    NewBehaviourScript* Script() { return rt().GetScene().CreateObject("Test")->Add<NewBehaviourScript>(); }

    std::unique_ptr<testing_support::JavaFixture> java;
};

TEST_F(NewBehaviourScriptTest, ClickShowsBlockRefreshAndItsAnswersNeedNoCallbacks) {
    java = std::make_unique<testing_support::JavaFixture>(rt());
    java->ScriptAds("*", "show,reward,hide");
    Vel::Lumo::SdkMgr::Init();
    StepFrames(2);
    java->Sim().Recorder().Clear();

    Script()->onclick();
    auto shows = java->Calls(kAdClass, "showMixtureAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].TextArg(0), "block_refresh");
    EXPECT_EQ(std::get<bool>(shows[0].args.at(1)), false) << "not only from the cache";
    Step(3); // the show, reward and hide answers arrive with no callback but the empty show one
    EXPECT_EQ(log().Count(engine::LogType::Exception), 0u);
}

TEST_F(NewBehaviourScriptTest, ClickWithoutTheAdBridgeDoesNothing) {
    java = std::make_unique<testing_support::JavaFixture>(rt());
    Script()->onclick();
    EXPECT_TRUE(java->Calls(kAdClass, "showMixtureAd").empty());
}

} // namespace
