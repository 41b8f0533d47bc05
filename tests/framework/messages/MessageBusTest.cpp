/*
 * Checks how notifications travel from a sender to registered handlers, and how the handles behind
 * those registrations compare, expire and get removed. A test makes listener components in a
 * scene, wraps their methods in handles, registers these under an integer id and sends a
 * notification; each handler that runs appends to a journal, which is then compared with the
 * expected order. The bus outlives a single test, so the fixture empties it on both sides and
 * points the free functions at the current journal. Two tests at the value level use notifications
 * alone, without sending them.
 */
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A scene component that writes "<name>" to a journal when its handler runs; `during` lets a test act
// from inside the delivery (register, send, throw, destroy).
class Listener : public engine::Component {
    ENGINE_COMPONENT(Listener)
  public:
    std::string name;
    // Must be set before the first delivery, because the handlers use it without a null check; the
    // fixture's Make does this.
    Journal* journal = nullptr;
    std::function<void(Listener&, Notification&)> during;

    // The name is written before `during` runs, so a handler that throws or sends again still
    // shows up at the point where it started.
    void OnMessage(Notification& n) {
        journal->push_back(name);
        if (during) during(*this, n);
    }
    // Takes the notification as const, unlike OnMessage, and ignores `during`. The distinct suffix
    // shows which of the two methods ran on the same object.
    void OnOther(const Notification&) { journal->push_back(name + ".other"); }
};

// A plain object (not an engine object).
struct Plain {
    std::string name;
    Journal* journal = nullptr;
    void OnMessage(Notification&) { journal->push_back(name); }
};

// Free functions have no object to carry a journal pointer, so they write through this global. It
// is valid only between SetUp and TearDown, and the handlers do not check it for null.
Journal* gFreeJournal = nullptr;
void FreeHandler(Notification&) { gFreeJournal->push_back("free"); }
// Serves only as a second, different function for the equality cases; no test registers it.
void OtherFreeHandler(const Notification&) { gFreeJournal->push_back("other free"); }

// Owns the runtime and the journal that the registered handles refer to. Both members are still
// alive while TearDown runs, so the bus is emptied before anything its entries point to is
// destroyed.
class MessageBusTest : public ::testing::Test {
  protected:
    // The bus is process-wide: every test starts and ends with it empty.
    void SetUp() override {
        Bus().Clear();
        gFreeJournal = &journal;
    }
    void TearDown() override {
        Bus().Clear();
        gFreeJournal = nullptr;
    }

    static MessageDispacher& Bus() { return MessageDispacher::Instance(); }

    // Each call makes a new scene object with its own Listener, even for a repeated name. Name and
    // journal are filled in before the pointer is returned, so the result can be registered at
    // once.
    Listener* Make(const std::string& name) {
        auto* l = rt.GetScene().CreateObject(name)->Add<Listener>();
        l->name = name;
        l->journal = &journal;
        return l;
    }
    // Builds a fresh handle on every call. Duplicate detection and removal in these tests
    // therefore depend on handle equality, not on reusing one handle.
    void Register(int id, Listener* l) {
        Bus().AddNotification(id, DelMessageHandle::Of(l, &Listener::OnMessage));
    }

    engine::Runtime rt;
    Journal journal;
};

constexpr int kId = LanternEvent::FulfilTask;

// Runs the same check for four kinds of owner. Two registrations must give a count of 1 and a
// single journal entry after one send.
TEST_F(MessageBusTest, RegisteringTheSameOwnerAndMethodAgainKeepsOneEntryForEveryOwnerKind) {
    // The names match the labels in `kinds`, because each label is also the expected journal text.
    Plain plain{"address", &journal};
    auto shared = std::make_shared<Plain>(Plain{"shared", &journal});
    Listener* comp = Make("component");
    // Each factory makes a new, separate handle on every call.
    std::vector<std::pair<std::string, std::function<DelMessageHandle()>>> kinds = {
        {"component", [&] { return DelMessageHandle::Of(comp, &Listener::OnMessage); }},
        {"shared", [&] { return DelMessageHandle::Of(shared, &Plain::OnMessage); }},
        {"address", [&] { return DelMessageHandle::OfAddress(&plain, &Plain::OnMessage); }},
        {"free", [] { return DelMessageHandle::Of(&FreeHandler); }},
    };
    for (const auto& [expected, make] : kinds) {
        SCOPED_TRACE(expected);
        // Without this, the entry of the previous kind would still be registered under the same
        // id, giving a count of 2 and an extra journal line.
        Bus().Clear();
        journal.clear();
        Bus().AddNotification(kId, make());
        Bus().AddNotification(kId, make());
        EXPECT_EQ(Bus().HandlerCount(kId), 1u);
        Notification(kId).Send();
        EXPECT_EQ(journal, Journal{expected});
    }
}

// Component methods and a free function share one ordered list. The second method of b runs third,
// after a, and is not grouped with b's first one.
TEST_F(MessageBusTest, HandlersRunInRegistrationOrder) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    // Registration order, not creation order; the same object with a second method is a second entry.
    Register(kId, b);
    Register(kId, a);
    Bus().AddNotification(kId, DelMessageHandle::Of(b, &Listener::OnOther));
    Bus().AddNotification(kId, DelMessageHandle::Of(&FreeHandler));
    Register(kId + 1, a); // another id is not delivered

    Notification(kId).Send();

    EXPECT_EQ(journal, (Journal{"b", "a", "b.other", "free"}));
}

// Walks one id from two handlers down to none and back to one, checking delivery at each stage.
TEST_F(MessageBusTest, RemovingTheLastHandlerRemovesTheIdAndANewRegistrationStartsAgain) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Register(kId, a);
    Register(kId, b);

    // A separately made equal handle removes the entry; unknown ids and handles change nothing.
    Bus().RemoveNotification(kId, DelMessageHandle::Of(a, &Listener::OnOther));
    Bus().RemoveNotification(kId + 1, DelMessageHandle::Of(a, &Listener::OnMessage));
    // Neither removal matched: a's OnOther was not registered under this id, and the other id has
    // no entries.
    EXPECT_EQ(Bus().HandlerCount(kId), 2u);
    Bus().RemoveNotification(kId, DelMessageHandle::Of(a, &Listener::OnMessage));
    Notification(kId).Send();
    EXPECT_EQ(journal, Journal{"b"});

    Bus().RemoveNotification(kId, DelMessageHandle::Of(b, &Listener::OnMessage));
    // An id without handlers is gone altogether, not kept with an empty list.
    EXPECT_FALSE(Bus().HasNotification(kId));
    journal.clear();
    Notification(kId).Send(); // nobody listens: dropped without error
    EXPECT_TRUE(journal.empty());

    Register(kId, a);
    Notification(kId).Send();
    EXPECT_EQ(journal, Journal{"a"});
}

// The delivery goes on to the end of the list as it stands when it gets there, not as it stood
// when the send began. That is why late runs after b in the first send.
TEST_F(MessageBusTest, AHandlerAddedDuringDeliveryRunsInThatDelivery) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* late = Make("late");
    a->during = [&](Listener&, Notification&) { Register(kId, late); };
    Register(kId, a);
    Register(kId, b);

    Notification(kId).Send();
    EXPECT_EQ(journal, (Journal{"a", "b", "late"}));

    journal.clear();
    Notification(kId).Send(); // the re-registration from a's second run is a duplicate
    EXPECT_EQ(journal, (Journal{"a", "b", "late"}));
}

// Delivery is depth first. The outer send runs task, which sends InitTask (halo) and then the same
// id again (task, counter); only then does the outer send reach its own counter, which gives five
// entries.
TEST_F(MessageBusTest, ANestedSendCompletesBeforeTheNextHandlerOfTheOuterMessage) {
    // Counting a task step sends another step and a task message from inside the first delivery.
    Listener* task = Make("task");
    Listener* counter = Make("counter");
    Listener* halo = Make("halo");
    bool first = true;
    task->during = [&](Listener&, Notification&) {
        if (!first) return;
        // Cleared before the nested sends, because the inner delivery calls this handler again and
        // would otherwise recurse without end.
        first = false;
        Notification(LanternEvent::InitTask).Send();
        Notification(kId).Send();
    };
    Register(kId, task);
    Register(kId, counter);
    Register(LanternEvent::InitTask, halo);

    Notification(kId).Send();

    EXPECT_EQ(journal, (Journal{"task", "halo", "task", "counter", "counter"}));
}

// The exception passes out of Send to the sender, so c is not reached. The three registrations
// survive, and a later send runs the full list.
TEST_F(MessageBusTest, AThrowingHandlerStopsTheDeliveryAndKeepsTheRegistrations) {
    Listener* a = Make("a");
    Listener* thrower = Make("thrower");
    Listener* c = Make("c");
    bool fail = true;
    thrower->during = [&](Listener&, Notification&) {
        if (fail) throw std::runtime_error("handler failed");
    };
    Register(kId, a);
    Register(kId, thrower);
    Register(kId, c);

    EXPECT_THROW(Notification(kId).Send(), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"a", "thrower"}));
    EXPECT_EQ(Bus().HandlerCount(kId), 3u);

    // The handler captured this flag by reference, so the same registration now runs through
    // without throwing.
    fail = false;
    journal.clear();
    Notification(kId).Send();
    EXPECT_EQ(journal, (Journal{"a", "thrower", "c"}));
}

// Covers owners that die before a send, during it and between frames. Of the five registrations,
// b, shared and c are dead by the time they are reached, which leaves a and d.
TEST_F(MessageBusTest, HandlersOfDestroyedOwnersAreSkippedAndDropped) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* c = Make("c");
    Listener* d = Make("d");
    auto shared = std::make_shared<Plain>(Plain{"shared", &journal});
    Register(kId, a);
    Register(kId, b);
    Bus().AddNotification(kId, DelMessageHandle::Of(shared, &Plain::OnMessage));
    Register(kId, c);
    Register(kId, d);
    // A handler that destroys an owner later in the list: that owner is skipped in the same delivery.
    a->during = [&](Listener&, Notification&) {
        if (c) rt.GetScene().Destroy(&c->Owner());
        // a runs again in the second send, after the frame has freed c. Clearing the pointer keeps
        // the callback from touching freed memory.
        c = nullptr;
    };

    rt.GetScene().Destroy(b); // destroyed, memory still there until the frame ends
    // Drops the last strong reference. The registration did not keep the object alive, so its
    // handler is skipped like that of a destroyed component.
    shared.reset();
    Notification(kId).Send();
    EXPECT_EQ(journal, (Journal{"a", "d"}));
    EXPECT_EQ(Bus().HandlerCount(kId), 2u);

    rt.Frame(1.0f / 60); // frees the destroyed objects
    // This time the frame runs before the send, so d's memory is already freed when the bus meets
    // its entry. Finding out that the owner is dead must not depend on reading the owner.
    rt.GetScene().Destroy(&d->Owner());
    rt.Frame(1.0f / 60);
    journal.clear();
    Notification(kId).Send();
    EXPECT_EQ(journal, Journal{"a"});
    EXPECT_EQ(Bus().HandlerCount(kId), 1u);

    // Dead entries do not pile up for ids that are never sent either.
    Listener* e = Make("e");
    Register(kId + 1, e);
    rt.GetScene().Destroy(e);
    Register(kId + 1, a);
    // The count is 1, not 2: e's entry has gone although nothing was sent under this id.
    // Registering another handler was enough.
    EXPECT_EQ(Bus().HandlerCount(kId + 1), 1u);
}

// Guards the position of a running delivery. The list is d, a, b with a at index 1; if d were
// erased there and then, b would slide from index 2 to 1, and a delivery going on at index 2 would
// miss it.
TEST_F(MessageBusTest, DroppingADeadEntryNeverMovesARunningDeliveryPastALiveHandler) {
    // d dies while the delivery is already past it; then, still inside that delivery, the bus meets its
    // list again through a nested send or a registration.
    struct Case {
        const char* what;
        std::function<void(Listener* late)> act;
        Journal expected;
        // Handlers left after the closing send: a and b in the first case, and late as well in the
        // second.
        std::size_t liveAfter;
    };
    const Case cases[] = {
        {"nested send", [](Listener*) { Notification(kId).Send(); }, Journal{"d", "a", "a", "b", "b"}, 2},
        {"registration", [this](Listener* late) { Register(kId, late); }, Journal{"d", "a", "b", "late"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Listeners of the previous case stay in the scene, and the callback on its a refers to
        // loop locals that no longer exist. Their registrations must go before anything is sent
        // again.
        Bus().Clear();
        journal.clear();
        Listener* d = Make("d");
        Listener* a = Make("a");
        Listener* b = Make("b");
        Listener* late = Make("late");
        bool first = true;
        a->during = [&](Listener&, Notification&) {
            if (!first) return;
            // Lets the callback act once per case. The nested send calls a again, and without the
            // flag that would destroy d twice and keep sending.
            first = false;
            rt.GetScene().Destroy(d);
            c.act(late);
        };
        Register(kId, d);
        Register(kId, a);
        Register(kId, b);

        Notification(kId).Send();
        EXPECT_EQ(journal, c.expected);

        // The dead entry is dropped by the next delivery.
        Notification(kId).Send();
        EXPECT_EQ(Bus().HandlerCount(kId), c.liveAfter);
    }
}

// The list being delivered must outlive its own removal. a takes out the only entry and then
// registers later under the same id; the running send still ends after a, and the next one reaches
// only later.
TEST_F(MessageBusTest, AHandlerMayRemoveTheLastRegistrationOfItsOwnId) {
    Listener* a = Make("a");
    Listener* later = Make("later");
    a->during = [&](Listener& self, Notification&) {
        // A handle built from `self` equals the one registered from outside, so a handler can
        // unregister itself without keeping its handle.
        Bus().RemoveNotification(kId, DelMessageHandle::Of(&self, &Listener::OnMessage));
        // The id is gone; a fresh registration starts a new list, not the one being delivered.
        Register(kId, later);
    };
    Register(kId, a);

    Notification(kId).Send();
    EXPECT_EQ(journal, Journal{"a"});

    journal.clear();
    Notification(kId).Send();
    EXPECT_EQ(journal, Journal{"later"});
}

// Equality decides what counts as a duplicate and what a removal matches, so these cases fix the
// bus's behaviour too.
TEST_F(MessageBusTest, HandleEquality) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    auto shared = std::make_shared<Plain>();
    Plain plain;
    engine::Component* aAsBase = a;
    // A bound callable equals its own copies, but two separate Bind calls differ even when the
    // lambdas read the same. To remove such a registration, keep the handle or a copy of it.
    auto lambda = DelMessageHandle::Bind(a, [](Notification&) {});
    struct Case {
        const char* what;
        DelMessageHandle lhs, rhs;
        bool equal;
    };
    // Equality looks at the kind of owner as well as the pointer: a shared owner and its raw
    // address differ although both point to one object. A handle made from a null object equals a
    // default one.
    const Case cases[] = {
        {"same object and method", DelMessageHandle::Of(a, &Listener::OnMessage),
         DelMessageHandle::Of(a, &Listener::OnMessage), true},
        {"same method, other object", DelMessageHandle::Of(a, &Listener::OnMessage),
         DelMessageHandle::Of(b, &Listener::OnMessage), false},
        {"same object, other method", DelMessageHandle::Of(a, &Listener::OnMessage),
         DelMessageHandle::Of(a, &Listener::OnOther), false},
        {"object passed through a base pointer",
         DelMessageHandle::Of(static_cast<Listener*>(aAsBase), &Listener::OnMessage),
         DelMessageHandle::Of(a, &Listener::OnMessage), true},
        {"shared owner", DelMessageHandle::Of(shared, &Plain::OnMessage),
         DelMessageHandle::Of(shared, &Plain::OnMessage), true},
        {"shared owner and its address", DelMessageHandle::Of(shared, &Plain::OnMessage),
         DelMessageHandle::OfAddress(shared.get(), &Plain::OnMessage), false},
        {"same address", DelMessageHandle::OfAddress(&plain, &Plain::OnMessage),
         DelMessageHandle::OfAddress(&plain, &Plain::OnMessage), true},
        {"same free function", DelMessageHandle::Of(&FreeHandler), DelMessageHandle::Of(FreeHandler), true},
        {"other free function", DelMessageHandle::Of(&FreeHandler), DelMessageHandle::Of(&OtherFreeHandler),
         false},
        {"callable and its copy", lambda, lambda, true},
        {"two callables", DelMessageHandle::Bind(a, [](Notification&) {}),
         DelMessageHandle::Bind(a, [](Notification&) {}), false},
        {"null and null", DelMessageHandle(),
         DelMessageHandle::Of(static_cast<Listener*>(nullptr), &Listener::OnMessage), true},
        {"null and a handle", DelMessageHandle(), DelMessageHandle::Of(&FreeHandler), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.lhs == c.rhs, c.equal) << c.what;
        // Compares the other way round too, so an equality that is not symmetric fails.
        EXPECT_EQ(c.rhs == c.lhs, c.equal) << c.what;
    }
}

// The lambda does not use its owner, yet it stops running once the owner is destroyed. The second
// send leaves `runs` at 1 and drops the dead entry, which was the last one for the id.
TEST_F(MessageBusTest, ACallableHandleFollowsItsOwnersLifetime) {
    Listener* owner = Make("owner");
    int runs = 0;
    DelMessageHandle h = DelMessageHandle::Bind(owner, [&](Notification&) { ++runs; });
    Bus().AddNotification(kId, h);
    Notification(kId).Send();
    rt.GetScene().Destroy(owner);
    Notification(kId).Send();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Bus().HasNotification(kId));
}

// A default handle is ignored without an error and does not create an entry for the id.
TEST_F(MessageBusTest, NullHandlesAreNotRegistered) {
    Bus().AddNotification(kId, DelMessageHandle());
    EXPECT_FALSE(Bus().HasNotification(kId));
}

// This overload throws, so a caller notices at once that nothing was registered.
TEST_F(MessageBusTest, RegistrationByObjectAndCallbackIsNotImplemented) {
    EXPECT_THROW(Bus().AddNotification(std::any(1), [](Notification&) {}), std::logic_error);
}

// Reading a missing key gives zero, an empty string, an empty any or a null pointer, and does not
// throw. `other` stores both names, but each under a different kind from the ones read below.
TEST(NotificationTest, MissingKeysReadAsDefaultsWhateverElseIsStored) {
    Notification empty(LanternEvent::buy);
    Notification other(LanternEvent::buy);
    // Keys of one kind do not answer for another kind.
    other.SetItem("count", std::string("object"));
    other.SetString("item", "text");
    for (const Notification* n : {&empty, &other}) {
        EXPECT_EQ(n->GetInt("count"), 0);
        EXPECT_EQ(n->GetFloat("count"), 0.0f);
        EXPECT_EQ(n->GetString("count"), "");
        EXPECT_FALSE(n->GetItem("item").has_value());
        EXPECT_EQ(n->GetItemAs<std::string>("item"), nullptr);
    }
}

// Each kind of value has its own key space, so "count" holds -7, 1.5 and a string side by side.
// Writing again replaces only the value of the same kind.
TEST(NotificationTest, ValuesAreTypedAndTheLastWriteWins) {
    enum class TaskType { Null = 0, purchase = 1, compound = 2 };
    Notification n(LanternEvent::FulfilTask);
    n.SetItem("TaskType", TaskType::purchase);
    n.SetItem("TaskType", TaskType::compound);
    n.SetInt("count", 3);
    n.SetInt("count", -7);
    n.SetFloat("count", 1.5f);
    n.SetString("count", "五");

    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(n.GetItemAs<TaskType>("TaskType"), nullptr);
    EXPECT_EQ(*n.GetItemAs<TaskType>("TaskType"), TaskType::compound);
    EXPECT_EQ(n.GetItemAs<int>("TaskType"), nullptr); // a boxed enum is not an int
    EXPECT_EQ(n.GetInt("count"), -7);
    EXPECT_EQ(n.GetFloat("count"), 1.5f);
    EXPECT_EQ(n.GetString("count"), "五");
    EXPECT_EQ(n.NotifyId(), LanternEvent::FulfilTask);
}

// One notification object is passed by reference through the whole delivery. With a speed of 2 the
// writer stores 2 * 10 = 20, and the reader sees both numbers; the second send gives 1 and 10.
TEST_F(MessageBusTest, HandlersShareTheSentMessageAndSeeChangesBetweenSends) {
    Listener* writer = Make("writer");
    Listener* reader = Make("reader");
    std::vector<int> seen;
    writer->during = [](Listener&, Notification& n) { n.SetInt("stamp", n.GetInt("SetCatSpeed") * 10); };
    reader->during = [&](Listener&, Notification& n) {
        seen.push_back(n.GetInt("SetCatSpeed"));
        seen.push_back(n.GetInt("stamp"));
    };
    // The writer must be registered first. In the opposite order the reader would see the stamp of
    // the previous send, or 0 on the first.
    Register(LanternEvent::SetCatSpeed, writer);
    Register(LanternEvent::SetCatSpeed, reader);

    Notification n(LanternEvent::SetCatSpeed);
    n.SetInt("SetCatSpeed", 2);
    n.Send();
    n.SetInt("SetCatSpeed", 1);
    n.Send();

    EXPECT_EQ(seen, (std::vector<int>{2, 20, 1, 10}));
    // The handler's change is still there after Send, in the sender's own object.
    EXPECT_EQ(n.GetInt("stamp"), 10);
}

} // namespace
