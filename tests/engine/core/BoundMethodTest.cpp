/*
 * Checks when a bound method is null, alive or equal to another, and what Invoke reports, for
 * owners given as engine objects, shared pointers and plain addresses. Invoke returns whether the
 * call was made, so a null method or a dead owner gives false instead of running anything.
 */
#include "engine/core/BoundMethod.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

using engine::BoundMethod;

namespace {

struct Target : engine::Object {
    int runs = 0;
    void Run() { ++runs; }
};

using Action = BoundMethod<>;

TEST(BoundMethodTest, ANullMethodGivesTheNullValueForEveryOwnerKind) {
    Target object;
    auto shared = std::make_shared<Target>();
    void (Target::*none)() = nullptr;
    void (*noFunction)() = nullptr;
    // The owners are alive, so the missing method alone has to make each value null and equal to a
    // default one.
    const Action values[] = {
        Action::Of(&object, none), Action::Of(shared, none),       Action::OfAddress(&object, none),
        Action::Of(noFunction),    Action::Bind(&object, nullptr),
    };
    for (const Action& v : values) {
        EXPECT_TRUE(v.IsNull());
        EXPECT_FALSE(v.Invoke());
        EXPECT_EQ(v, Action());
    }
}

TEST(BoundMethodTest, AnObjectBuiltAtADeadOwnersAddressIsAnotherOwner) {
    // Building both objects in one buffer guarantees the shared address, which heap allocation
    // would not. Their destructors must then be called by hand.
    alignas(Target) unsigned char storage[sizeof(Target)];
    auto* first = new (storage) Target;
    const Action early = Action::Of(first, &Target::Run);
    const Action again = Action::Of(first, &Target::Run);
    first->~Target();

    auto* second = new (storage) Target; // same address
    const Action late = Action::Of(second, &Target::Run);
    EXPECT_EQ(early, again);
    EXPECT_EQ(early.OwnerIdentity(), again.OwnerIdentity());
    EXPECT_NE(early, late);
    EXPECT_FALSE(early.IsAlive());
    // A live Target occupies the address at this point, so a check by address alone would run the
    // method on it. The count of 1 below shows that only late reached it.
    EXPECT_FALSE(early.Invoke());
    EXPECT_TRUE(late.Invoke());
    EXPECT_EQ(second->runs, 1);
    second->~Target();
}

// A plain object whose method lets go of the last owning pointer to it while it runs.
struct SelfReleasing {
    std::shared_ptr<SelfReleasing>* holder = nullptr;
    std::vector<std::string>* trace = nullptr;
    ~SelfReleasing() { trace->push_back("destroyed"); }
    void Run() {
        holder->reset();
        // Reads a member after the last outside pointer is gone, so Invoke has to hold its own
        // shared pointer during the call.
        trace->push_back("released");
    }
};

TEST(BoundMethodTest, ASharedOwnerLivesUntilItsMethodReturns) {
    std::vector<std::string> trace;
    std::shared_ptr<SelfReleasing> owner(new SelfReleasing);
    owner->holder = &owner;
    owner->trace = &trace;
    const Action run = Action::Of(owner, &SelfReleasing::Run);

    EXPECT_TRUE(run.Invoke());
    EXPECT_EQ(trace, (std::vector<std::string>{"released", "destroyed"}));
    // The bound method does not keep its owner alive between calls.
    EXPECT_FALSE(run.IsAlive());
    EXPECT_FALSE(run.Invoke());
}

struct Named {
    virtual ~Named() = default;
    std::string name;
};
struct Runner {
    virtual ~Runner() = default;
    void Run() {}
};
// Runner is the second base and sits at an offset inside Both, so converting to Runner* changes
// the address. Both bases are polymorphic, which lets the whole object be found again from either
// one.
struct Both : Named, Runner {};

TEST(BoundMethodTest, AnAddressIsTheWholeObjectWhateverBaseItIsPassedAs) {
    Both both;
    Runner* asSecondBase = &both;
    // Without differing addresses the comparisons below would prove nothing.
    ASSERT_NE(static_cast<const void*>(asSecondBase), static_cast<const void*>(&both));
    const Action viaBase = Action::OfAddress(asSecondBase, &Runner::Run);
    const Action viaWhole = Action::OfAddress(&both, &Runner::Run);
    EXPECT_EQ(viaBase, viaWhole);
    EXPECT_EQ(viaBase.OwnerIdentity(), viaWhole.OwnerIdentity());
}

} // namespace
