/*
 * Tests the network-change path from a simulated Java side through the bridge object to the engine
 * log. Init builds or adopts a scene object named QMSDKBridge with a BridgeController child,
 * RegisterNetworkChange then asks the Java class for notices, and a change of reachability appears
 * as a "VEL Network..." log line some frames later. The tests therefore share one order: attach
 * Java, Init, register, change reachability, step frames, read the log. Parameterised suites
 * repeat that path with no Java side, with a class that fails to open, and with an object that was
 * already in the scene.
 */
#include "support/JavaFixture.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/Net.h"
#include "sdk/bridge/BridgeController.h"
#include "sdk/bridge/QMSDKBridge.h"

#include <memory>
#include <string>

namespace {

using host::java_sim::kNetworkClass;
using testing_support::JavaFixture;

class JavaBridgeTest : public testing_support::RuntimeFixture {
  protected:
    // The Java fixture was built on the runtime, so it is released before the base class tears the
    // runtime down.
    void TearDown() override {
        java.reset();
        // A network-back notice may have started the login bootstrap (which also sets the log filter).
        Net::ResetForTests();
        // The log filter outlives a test, and a narrower one left behind could hide the messages
        // that a later test searches for.
        engine::Log::SetFilter(engine::LogType::Info);
        RuntimeFixture::TearDown();
    }

    void AttachJava() { java = std::make_unique<JavaFixture>(rt()); }

    // Counts recorded registration calls, and gives 0 rather than dereferencing a null fixture
    // when no Java side was attached.
    std::size_t RegisterCalls() const {
        return java ? java->Calls(kNetworkClass, "registerNetworkChange").size() : 0;
    }

    // Null until AttachJava runs, so a test must attach before it touches the simulator.
    std::unique_ptr<JavaFixture> java;
};

TEST_F(JavaBridgeTest, InitCreatesOnePersistentBridgeWithItsController) {
    AttachJava();
    QM::QMSDKBridge::Init();
    QM::QMSDKBridge::Init();
    // Init ran twice; the single child checked below shows that the second call added nothing.
    ASSERT_TRUE(QM::QMSDKBridge::isInitialized());

    engine::SceneObject* host = rt().GetScene().FindByName("QMSDKBridge", true);
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->Get<QM::QMSDKBridge>(), nullptr);
    ASSERT_EQ(host->ChildCount(), 1u);
    EXPECT_EQ(host->Child(0)->Name(), "BridgeController");
    EXPECT_EQ(host->Child(0)->Get<QM::BridgeController>(), QM::BridgeController::Instance());
    // Init alone must not register for notices; that is left to an explicit RegisterNetworkChange
    // call.
    EXPECT_EQ(java->Recorder().CallsTo(kNetworkClass, "registerNetworkChange").size(), 0u);

    // Loading an empty scene would normally drop the objects of the old one. Finding the same
    // pointer afterwards proves the bridge was kept, not rebuilt.
    rt().GetScene().LoadEmpty();
    StepFrames(1);
    EXPECT_TRUE(QM::QMSDKBridge::isInitialized());
    EXPECT_EQ(rt().GetScene().FindByName("QMSDKBridge", true), host);
}

TEST_F(JavaBridgeTest, ObjectGoneMeansInitBuildsItAgain) {
    AttachJava();
    QM::QMSDKBridge::Init();
    // The initialised state follows the life of the scene object. After the destroy and one frame,
    // both isInitialized and the controller instance must have let go of it.
    rt().GetScene().Destroy(rt().GetScene().FindByName("QMSDKBridge", true));
    StepFrames(1);
    EXPECT_FALSE(QM::QMSDKBridge::isInitialized());
    EXPECT_EQ(QM::BridgeController::Instance(), nullptr);

    // Registration needs a live controller.
    QM::QMSDKBridge::RegisterNetworkChange();
    EXPECT_EQ(RegisterCalls(), 0u);

    QM::QMSDKBridge::Init();
    ASSERT_TRUE(QM::QMSDKBridge::isInitialized());
    QM::QMSDKBridge::RegisterNetworkChange();
    EXPECT_EQ(RegisterCalls(), 1u);
}

// The three states of the Java side: detached from the runtime, attached with a network class that
// will not open, and fully working.
enum class Side { None, ClassFails, Open };

class JavaBridgeRegistrationTest : public JavaBridgeTest, public ::testing::WithParamInterface<Side> {};

TEST_P(JavaBridgeRegistrationTest, NoticesReachTheControllerOnlyWithTheClassOpen) {
    AttachJava();
    // Both setups must precede Init, because the controller's class is already expected to be open
    // or not right after Init returns.
    if (GetParam() == Side::ClassFails) java->Sim().SetClassFails(kNetworkClass);
    // Detaching cuts the runtime off but keeps the fixture alive, so the simulator and its call
    // records can still be queried below.
    if (GetParam() == Side::None) rt().Java().Detach();
    const bool open = GetParam() == Side::Open;

    QM::QMSDKBridge::Init();
    ASSERT_TRUE(QM::QMSDKBridge::isInitialized());
    EXPECT_EQ(QM::BridgeController::Instance()->HasClassOpen(), open);

    QM::QMSDKBridge::RegisterNetworkChange();
    EXPECT_EQ(RegisterCalls(), open ? 1u : 0u);
    EXPECT_EQ(java->Sim().NetworkRegistered(), open);

    java->Sim().SetNetworkReachable(false);
    StepFrames(2);
    EXPECT_EQ(log().Contains("VEL NetworkUnAvailable"), open);
    // Neither notice text contains the other, since "UnAvailable" breaks up "NetworkAvailable", so
    // this check holds even when the line above found its message.
    EXPECT_FALSE(log().Contains("VEL NetworkAvailable"));

    java->Sim().SetNetworkReachable(true);
    StepFrames(2);
    EXPECT_EQ(log().Contains("VEL NetworkAvailable"), open);
}

INSTANTIATE_TEST_SUITE_P(Modes, JavaBridgeRegistrationTest,
                         ::testing::Values(Side::None, Side::ClassFails, Side::Open),
                         [](const ::testing::TestParamInfo<Side>& info) {
                             switch (info.param) {
                             case Side::None:
                                 return std::string("NoJavaSide");
                             case Side::ClassFails:
                                 return std::string("ClassFailsToOpen");
                             case Side::Open:
                                 return std::string("ClassOpen");
                             }
                             // The cases above cover each enumerator; this return gives the lambda
                             // a value on the remaining path.
                             return std::string("Unknown");
                         });

TEST_F(JavaBridgeTest, NoticesStopAfterUnregistering) {
    AttachJava();
    QM::QMSDKBridge::Init();
    QM::QMSDKBridge::RegisterNetworkChange();
    QM::QMSDKBridge::UnRegisterNetworkChange();
    EXPECT_EQ(java->Calls(kNetworkClass, "unregisterNetworkChange").size(), 1u);
    EXPECT_FALSE(java->Sim().NetworkRegistered());

    // Reachability goes down and up again, so a leftover registration would show up as at least
    // one of the two messages.
    java->Sim().SetNetworkReachable(false);
    java->Sim().SetNetworkReachable(true);
    StepFrames(2);
    EXPECT_FALSE(log().Contains("VEL NetworkUnAvailable"));
    EXPECT_FALSE(log().Contains("VEL NetworkAvailable"));
}

TEST_F(JavaBridgeTest, NetworkNoticesLogInTheOrderTheyCame) {
    AttachJava();
    QM::QMSDKBridge::Init();
    QM::QMSDKBridge::RegisterNetworkChange();
    java->Sim().SetNetworkReachable(false);
    StepFrames(2);
    java->Sim().SetNetworkReachable(true);
    StepFrames(2);

    std::vector<std::string> notices;
    // rfind with position 0 can match only at the start, so this keeps messages that begin with
    // the prefix, in log order, and skips unrelated entries.
    for (const auto& e : log().Entries())
        if (e.message.rfind("VEL Network", 0) == 0) notices.push_back(e.message);
    EXPECT_EQ(notices, (std::vector<std::string>{"VEL NetworkUnAvailable", "VEL NetworkAvailable"}));
}

// An object named "QMSDKBridge" that exists before Init is adopted: its components and controller child
// are completed, nothing is created beside it, and registration works through it.
class JavaBridgeAdoptionTest : public JavaBridgeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(JavaBridgeAdoptionTest, ExistingObjectIsAdopted) {
    const bool withControllerChild = GetParam();
    AttachJava();
    engine::Scene& scene = rt().GetScene();
    engine::SceneObject* existing = scene.CreateObject("QMSDKBridge");
    // Passing the existing object as second argument makes it the parent, so the controller child
    // is there by name but still without its component.
    if (withControllerChild) scene.CreateObject("BridgeController", existing);

    QM::QMSDKBridge::Init();
    ASSERT_TRUE(QM::QMSDKBridge::isInitialized());

    int bridges = 0;
    // A bridge created beside the existing one would be a second root of the same name and raise
    // the count to 2.
    for (engine::SceneObject* root : scene.Roots())
        if (root->Name() == "QMSDKBridge") ++bridges;
    EXPECT_EQ(bridges, 1);
    EXPECT_NE(existing->Get<QM::QMSDKBridge>(), nullptr);
    EXPECT_TRUE(existing->SurvivesSceneLoad());
    // One child is right for both parameters: the bare object gains a controller child, while the
    // prepared one keeps its own and gets the component added.
    ASSERT_EQ(existing->ChildCount(), 1u);
    EXPECT_EQ(existing->Child(0)->Get<QM::BridgeController>(), QM::BridgeController::Instance());

    QM::QMSDKBridge::RegisterNetworkChange();
    EXPECT_EQ(RegisterCalls(), 1u);
    java->Sim().SetNetworkReachable(false);
    StepFrames(2);
    EXPECT_TRUE(log().Contains("VEL NetworkUnAvailable"));
}

INSTANTIATE_TEST_SUITE_P(Existing, JavaBridgeAdoptionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithControllerChild" : "BareObject");
                         });

} // namespace
