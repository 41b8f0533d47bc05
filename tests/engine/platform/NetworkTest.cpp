/*
 * Exercises how a network state change is passed to listeners: repeated values are silent, and
 * listeners may add, remove or trigger changes while one is being delivered. Most tests drive a
 * standalone object and compare the recorded sequence for each listener; the last goes through a
 * runtime, because it needs a scene object that can be destroyed.
 */
#include "engine/platform/Network.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

using Heard = std::vector<Reachability>;
constexpr auto kNone = Reachability::NotReachable;
constexpr auto kCarrier = Reachability::CarrierData;
constexpr auto kLocal = Reachability::LocalNetwork;

TEST(NetworkTest, ListenersHearChangesOnly) {
    testing_support::LogCapture log;
    Network net;
    EXPECT_EQ(net.Get(), kLocal);
    EXPECT_TRUE(net.IsReachable());
    Heard a, b;
    net.AddListener([&](Reachability r) { a.push_back(r); });
    net.AddListener([&](Reachability r) { b.push_back(r); });
    // Starting from kLocal, the first value changes nothing and the two repeats are skipped. Six
    // calls therefore give three notifications, and three Info lines in the log.
    for (Reachability r : {kLocal, kCarrier, kCarrier, kNone, kNone, kLocal}) net.Set(r);
    EXPECT_EQ(a, (Heard{kCarrier, kNone, kLocal}));
    EXPECT_EQ(b, a);
    EXPECT_EQ(net.Get(), kLocal);
    EXPECT_TRUE(log.Contains("CarrierData -> NotReachable", LogType::Info));
    EXPECT_EQ(log.Count(LogType::Info), 3u);
}

TEST(NetworkTest, RemovedListenersAreNotCalled) {
    Network net;
    Heard a, b, c;
    int idA = net.AddListener([&](Reachability r) { a.push_back(r); });
    int idB = 0;
    // The first listener removes the second one before its turn in the same change.
    net.AddListener([&](Reachability r) {
        c.push_back(r);
        // idB is captured by reference because its listener is registered afterwards; a copy would
        // still hold 0. The second change removes the same id again, which must do no harm.
        net.RemoveListener(idB);
    });
    idB = net.AddListener([&](Reachability r) { b.push_back(r); });
    EXPECT_NE(idA, idB);
    net.Set(kNone);
    net.RemoveListener(idA);
    net.RemoveListener(12345); // unknown ids are ignored
    net.Set(kCarrier);
    EXPECT_EQ(a, (Heard{kNone}));
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c, (Heard{kNone, kCarrier}));
}

TEST(NetworkTest, ListenerAddedDuringAChangeHearsOnlyLaterChanges) {
    Network net;
    Heard late;
    bool added = false;
    net.AddListener([&](Reachability) {
        // The flag outlives the first call, so later changes do not register further listeners.
        if (added) return;
        added = true;
        net.AddListener([&](Reachability r) { late.push_back(r); });
    });
    net.Set(kNone);
    EXPECT_TRUE(late.empty());
    net.Set(kCarrier);
    EXPECT_EQ(late, (Heard{kCarrier}));
}

TEST(NetworkTest, ChangeMadeInsideAListenerReachesEverybodyAndNobodyHearsStaleValues) {
    Network net;
    Heard first, second;
    net.AddListener([&](Reachability r) {
        first.push_back(r);
        // The condition ends the recursion, since the inner change delivers kCarrier. The second
        // listener then hears kCarrier alone: by its turn for kNone that value is outdated, and it
        // must be skipped.
        if (r == kNone) net.Set(kCarrier); // e.g. a fallback to carrier data
    });
    net.AddListener([&](Reachability r) {
        second.push_back(r);
        EXPECT_EQ(r, net.Get()) << "a listener was told an outdated value";
    });
    net.Set(kNone);
    EXPECT_EQ(net.Get(), kCarrier);
    EXPECT_EQ(first, (Heard{kNone, kCarrier}));
    EXPECT_EQ(second, (Heard{kCarrier}));
}

TEST(NetworkTest, ListenerOfADestroyedOwnerIsSkipped) {
    Runtime rt;
    SceneObject* owner = rt.GetScene().CreateObject("Listener");
    Network& net = rt.GetNetwork();
    Heard owned, unowned;
    net.AddListener([&](Reachability r) { owned.push_back(r); }, Ref<Object>(owner));
    net.AddListener([&](Reachability r) { unowned.push_back(r); });
    net.Set(kNone);
    rt.GetScene().Destroy(owner);
    // Destroy alone does not free the object; the frame does. The next change then finds the owner
    // gone and must pass over its listener, while the one without an owner still hears it.
    rt.Frame(0.016f); // frees the object
    net.Set(kLocal);
    EXPECT_EQ(owned, (Heard{kNone}));
    EXPECT_EQ(unowned, (Heard{kNone, kLocal}));
}

} // namespace
