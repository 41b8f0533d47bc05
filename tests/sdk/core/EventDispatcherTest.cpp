/*
 * Tests a process-wide event router that maps integer ids to lists of typed callbacks. The tests
 * register callbacks under an id, raise the id with arguments, and then check what the callbacks
 * recorded or which ids the router still holds. The router is static, so its entries outlive a
 * test unless they are removed, and the fixture clears it on both sides of each test. An id takes
 * its signature from the callbacks it holds, so an add, a remove or a raise with other types ends
 * in an EventException.
 */
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using QM::EventCallback;
using QM::EventDispatcher;
using QM::EventException;
using QM::QMEventConst;

// The cleanup before a test drops what earlier code in the same process registered, and the one
// after it drops callbacks that point at locals of the finished test. Ids marked permanent survive
// both calls, so a test that marks one has to remove its listener itself.
class EventDispatcherTest : public ::testing::Test {
  protected:
    void SetUp() override { EventDispatcher::Cleanup(); }
    void TearDown() override { EventDispatcher::Cleanup(); }
};

// Target for callbacks made from an object address and a member function. OnType has an empty body
// because only its int parameter matters: it supplies a callback whose signature differs from that
// of OnCoins.
struct Recorder {
    std::vector<float> coins;
    int closes = 0;
    void OnCoins(float v) { coins.push_back(v); }
    void OnClose() { ++closes; }
    void OnType(int) {}
};

// A listener that lives on a scene object, so its owner can be destroyed while the registration is
// still in the router. Recorder, a plain struct on the stack, cannot show that case.
class Listener : public engine::Component {
    ENGINE_COMPONENT(Listener)
  public:
    int calls = 0;
    void OnPause(const bool&) { ++calls; }
};

// Returns a marker text when nothing is thrown, so a missing exception shows up as a failed text
// comparison. Exceptions of other types pass through and fail the calling test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EventException& e) {
        return e.what();
    }
    return "<no EventException>";
}

// The first listener fixes the id's signature as void (float). An add, a remove and a raise with
// int are then refused in turn, and the end of the test shows that the float listener is still
// registered and still called.
TEST_F(EventDispatcherTest, SignatureMismatchesRaiseWithTheirTextsAndChangeNothing) {
    Recorder r;
    const auto coins = EventCallback<float>::OfAddress(&r, &Recorder::OnCoins);
    const auto type = EventCallback<int>::OfAddress(&r, &Recorder::OnType);
    const int id = QMEventConst::EVENT_BALANCE_COIN_CHANGED;
    EventDispatcher::AddEventListener(id, coins);

    EXPECT_EQ(MessageOf([&] { EventDispatcher::AddEventListener(id, type); }),
              "Try to add not correct event 1000. Current type is void (float), adding type is void (int).");
    EXPECT_EQ(MessageOf([&] { EventDispatcher::RemoveEventListener(id, type); }),
              "Remove listener 1000\" failed, Current type is void (float), adding type is void (int).");
    // The literal 5 is an int and is not converted to the float that the listener takes, so the
    // raise fails instead of delivering 5.0.
    EXPECT_EQ(MessageOf([&] { EventDispatcher::TriggerEvent(id, 5); }),
              "TriggerEvent 1000 error: types of parameters are not match.");
    EXPECT_TRUE(r.coins.empty()) << "a mismatched raise must not reach any listener";

    // A size of 1 shows that the refused add left nothing behind and the refused remove took
    // nothing away. The later checks need this entry, hence the ASSERT.
    ASSERT_EQ(EventDispatcher::TheRouter().at(id).listeners.size(), 1u);
    EventDispatcher::TriggerEvent(id, 2.5f);
    EXPECT_EQ(r.coins, std::vector<float>{2.5f});
}

// Registers a twice and b once for the same method, then takes them away one at a time. The totals
// in closes show which registrations are left after each step.
TEST_F(EventDispatcherTest, RemovalMatchesTargetAndMethodAndTakesTheLastRegistration) {
    Recorder a, b;
    const int id = QMEventConst::EVENT_WX_WITHDRAW_CLOSE;
    EventDispatcher::AddEventListener(id, EventCallback<>::OfAddress(&a, &Recorder::OnClose));
    EventDispatcher::AddEventListener(id, EventCallback<>::OfAddress(&a, &Recorder::OnClose));
    EventDispatcher::AddEventListener(id, EventCallback<>::OfAddress(&b, &Recorder::OnClose));

    EventDispatcher::TriggerEvent(id);
    EXPECT_EQ(a.closes, 2) << "the same listener added twice is called twice";

    // A separately made value for the same target and method removes one registration.
    EventDispatcher::RemoveEventListener(id, EventCallback<>::OfAddress(&a, &Recorder::OnClose));
    // One registration is left for each target, so a goes from 2 to 3 and b from 1 to 2.
    EventDispatcher::TriggerEvent(id);
    EXPECT_EQ(a.closes, 3);
    EXPECT_EQ(b.closes, 2);

    EventDispatcher::RemoveEventListener(id, EventCallback<>::OfAddress(&a, &Recorder::OnClose));
    // No registration of a is left at this point, so the call changes nothing. The id stays
    // because b is still listed.
    EventDispatcher::RemoveEventListener(id, EventCallback<>::OfAddress(&a, &Recorder::OnClose)); // gone
    EXPECT_TRUE(EventDispatcher::ContainsEvent(id));
    EventDispatcher::RemoveEventListener(id, EventCallback<>::OfAddress(&b, &Recorder::OnClose));
    EXPECT_FALSE(EventDispatcher::ContainsEvent(id)) << "an id without listeners is removed";

    // Removing from an id without entry is silent, whatever the types.
    EXPECT_NO_THROW(
        EventDispatcher::RemoveEventListener(id, EventCallback<int>::OfAddress(&a, &Recorder::OnType)));
}

// The two failing listeners are registered ahead of the working one, so the last one is reached
// only if the dispatcher contains both exceptions and carries on.
TEST_F(EventDispatcherTest, ThrowingListenersDoNotStopTheOthers) {
    std::vector<std::string> heard;
    const int id = QMEventConst::EVENT_WX_INFO_CHANGED;
    EventDispatcher::AddEventListener(id, EventCallback<std::string, std::string>::Bind(
                                              nullptr, [](const std::string&, const std::string&) {
                                                  throw std::runtime_error("listener failed");
                                              }));
    // Throws an int, which is not derived from std::exception, so a handler for std::exception
    // alone would let it escape from the raise.
    EventDispatcher::AddEventListener(id,
                                      EventCallback<std::string, std::string>::Bind(
                                          nullptr, [](const std::string&, const std::string&) { throw 7; }));
    EventDispatcher::AddEventListener(id,
                                      EventCallback<std::string, std::string>::Bind(
                                          nullptr, [&](const std::string& nick, const std::string& avatar) {
                                              heard.push_back(nick + "|" + avatar);
                                          }));

    // The plain literal is delivered to listeners declared with std::string, so text literals
    // match a string signature, unlike an int raised against float.
    EXPECT_NO_THROW(EventDispatcher::TriggerEvent(id, "cat", std::string("http://a/b.png")));
    EXPECT_EQ(heard, std::vector<std::string>{"cat|http://a/b.png"});
}

// The first raise works on the listeners present when it began: self removes itself and later, and
// adds added, yet later still runs and added does not. The second raise finds only added.
TEST_F(EventDispatcherTest, ChangesDuringDeliveryTakeEffectAtTheNextRaise) {
    const int id = QMEventConst::EVENT_BALANCE_MOMEY_CHANGED;
    std::vector<std::string> order;
    // Declared before the lambdas are assigned because self refers to itself and to the other two
    // by reference. They must stay alive until the last raise.
    EventCallback<float> self, later, added;
    later = EventCallback<float>::Bind(nullptr, [&](const float&) { order.push_back("later"); });
    added = EventCallback<float>::Bind(nullptr, [&](const float&) { order.push_back("added"); });
    self = EventCallback<float>::Bind(nullptr, [&](const float&) {
        order.push_back("self");
        EventDispatcher::RemoveEventListener(id, self);
        EventDispatcher::RemoveEventListener(id, later);
        EventDispatcher::AddEventListener(id, added);
    });
    EventDispatcher::AddEventListener(id, self);
    EventDispatcher::AddEventListener(id, later);

    EventDispatcher::TriggerEvent(id, 1.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"self", "later"}));
    order.clear();
    EventDispatcher::TriggerEvent(id, 1.0f);
    EXPECT_EQ(order, std::vector<std::string>{"added"});
}

// Uses the overloads that take an owner pointer and a method in place of a ready-made callback.
// Both components share the method, so the owner alone tells their registrations apart.
TEST_F(EventDispatcherTest, OwnerMethodFormsCompareByOwnerAndSkipDeadOwners) {
    engine::Runtime rt;
    auto* first = rt.GetScene().CreateObject("a")->Add<Listener>();
    auto* second = rt.GetScene().CreateObject("b")->Add<Listener>();
    const int id = QMEventConst::EVENT_ON_APPLICATION_PAUSE;
    EventDispatcher::AddEventListener(id, first, &Listener::OnPause);
    EventDispatcher::AddEventListener(id, second, &Listener::OnPause);

    EventDispatcher::RemoveEventListener(id, second, &Listener::OnPause);
    EventDispatcher::TriggerEvent(id, true);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 0) << "the same method of another owner is a different listener";

    // No frame runs between the destruction and the raise, so the dispatcher has to notice the
    // dead owner during the raise itself.
    rt.GetScene().Destroy(&first->Owner());
    EXPECT_NO_THROW(EventDispatcher::TriggerEvent(id, false));
    EXPECT_EQ(first->calls, 1) << "a destroyed owner is not called";
    EXPECT_FALSE(EventDispatcher::ContainsEvent(id))
        << "dead listeners are dropped, and the empty id with them";
}

// Covers the four-argument form together with Cleanup, which drops the temporary id and keeps the
// permanent one with its listener still callable.
TEST_F(EventDispatcherTest, FourArgumentsAndCleanupKeepingPermanentIds) {
    const int permanent = 90001;
    const int temporary = 90002;
    std::string got;
    const auto four = EventCallback<int, float, bool, std::string>::Bind(
        nullptr, [&](const int& i, const float& f, const bool& b, const std::string& s) {
            // std::to_string writes a float with six decimals, which is why 0.5 appears as
            // 0.500000 in the expected text.
            got = std::to_string(i) + "," + std::to_string(f) + "," + (b ? "t" : "f") + "," + s;
        });
    EventDispatcher::AddEventListener(permanent, four);
    EventDispatcher::AddEventListener(temporary, EventCallback<>::Bind(nullptr, [] {}));
    EventDispatcher::MarkAsPermanent(permanent);

    EventDispatcher::Cleanup();
    EXPECT_TRUE(EventDispatcher::ContainsEvent(permanent));
    EXPECT_FALSE(EventDispatcher::ContainsEvent(temporary));
    EventDispatcher::TriggerEvent(permanent, 3, 0.5f, true, "x");
    EXPECT_EQ(got, "3,0.500000,t,x");
    // Leaving out the last argument is a signature mismatch as well, so the count of arguments
    // matters and not just their types.
    EXPECT_THROW(EventDispatcher::TriggerEvent(permanent, 3, 0.5f, true), EventException);
    EventDispatcher::RemoveEventListener(permanent, four); // the id outlives this test
}

} // namespace
