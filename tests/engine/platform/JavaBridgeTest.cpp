/*
 * Checks the bridge between the engine and a Java side. Engine code calls static methods of opened
 * classes and gets typed answers at once, while messages from Java are queued and handed to named
 * receivers during a frame. A fake side answers from a map and can post a message while it is
 * being called. Messages queued before delivery starts arrive in that frame; those posted during
 * an Update or during delivery wait for the next. Failed calls log a message and return the
 * default value of the asked type.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using engine::java::Arg;
using engine::java::Value;

namespace {

// A Java side that answers from a map and can post messages while it is called.
class FakeSide : public java::JavaSide {
  public:
    explicit FakeSide(java::Bridge& bridge) : bridge_(bridge) {}

    // Counts each request, so a test can see that opening a class twice asks the side only once.
    bool OpenClass(const std::string& cls) override {
        ++opens;
        return cls != "com.missing";
    }
    Value CallStatic(const std::string& cls, const std::string& method,
                     const std::vector<Arg>& args) override {
        // Recorded before anything can throw, so the list holds every call that reached the side.
        calls.push_back(cls + "." + method + java::Describe(args));
        if (method == "boom") throw std::runtime_error("java.lang.IllegalStateException");
        // Posts while the engine is still inside the call, the case in which direct delivery would
        // re-enter engine code.
        if (method == "echo") bridge_.SendMessage("Echo", "Heard", std::get<std::string>(args.at(0)));
        auto it = answers.find(method);
        // A method without a prepared answer returns an empty Value, which the bridge treats as
        // void.
        return it == answers.end() ? Value{} : it->second;
    }
    void OnFrame(const TimeState& t) override {
        frames.push_back(t.frameCount);
        if (onFrame) onFrame();
    }
    void OnAttached(java::Bridge&) override { ++attached; }
    void OnDetached() override { ++detached; }

    // Refers to the runtime's bridge, which the side outlives in the lifetime test. After that
    // only the counters may be read.
    java::Bridge& bridge_;
    std::vector<std::string> calls;
    std::map<std::string, Value> answers;
    std::vector<std::uint64_t> frames;
    std::function<void()> onFrame;
    int opens = 0, attached = 0, detached = 0;
};

struct Heard {
    std::string method, text;
    std::uint64_t frame;
    // Lets a test compare the whole list, including order and frame numbers, in one check.
    bool operator==(const Heard&) const = default;
};

// Calls "echo" from its Update, once.
class Caller : public Component {
    ENGINE_COMPONENT(Caller)
  public:
    bool called = false;
    // True if the message list grew before the call returned, which means a receiver ran inside
    // the call.
    bool heardInsideCall = false;
    // Points at the fixture's list and must be set before the first frame, because Update reads
    // through it.
    std::vector<Heard>* heard = nullptr;

  protected:
    void Update(float) override {
        if (called) return;
        called = true;
        std::size_t before = heard->size();
        GetRuntime().Java().CallVoid("com.app", "echo", {"from update"});
        heardInsideCall = heard->size() != before;
    }
};

class JavaBridgeTest : public ::testing::Test {
  protected:
    // The side needs the runtime's bridge, so rt has to be declared before side. Each test starts
    // with the side attached and no class open.
    JavaBridgeTest() : side(std::make_shared<FakeSide>(rt.Java())) { rt.Java().Attach(side); }

    // Records each message with the frame in which it arrives. An empty owner ties the receiver to
    // nothing; with an owner it stops receiving once that object is destroyed.
    int Listen(const std::string& name, Ref<Object> owner = {}) {
        return rt.Java().AddReceiver(name, owner, [this](const std::string& m, const std::string& t) {
            heard.push_back({m, t, rt.Time().frameCount});
        });
    }

    // Declared first, so it exists before the runtime is built and outlives it.
    testing_support::LogCapture log;
    Runtime rt;
    std::shared_ptr<FakeSide> side;
    std::vector<Heard> heard;
};

TEST_F(JavaBridgeTest, MessagePostedDuringACallArrivesInTheNextFrameNotInsideTheCall) {
    ASSERT_TRUE(rt.Java().OpenClass("com.app"));
    Listen("Echo");
    auto* caller = rt.GetScene().CreateObject("caller")->Add<Caller>();
    caller->heard = &heard;

    rt.Frame(0.1f); // frame 1: Update makes the call
    ASSERT_TRUE(caller->called);
    EXPECT_FALSE(caller->heardInsideCall);
    EXPECT_TRUE(heard.empty());
    // The message is still waiting: Update ran too late for this frame's delivery.
    EXPECT_EQ(rt.Java().QueuedCount(), 1u);

    rt.Frame(0.1f);
    EXPECT_EQ(heard, (std::vector<Heard>{{"Heard", "from update", 2}}));
    rt.Frame(0.1f);
    // A third frame must not deliver the message again.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(JavaBridgeTest, MessagePostedWhileDeliveringWaitsForTheNextFrame) {
    ASSERT_TRUE(rt.Java().OpenClass("com.app"));
    Listen("Echo");
    rt.Java().AddReceiver("Ping", {}, [this](const std::string&, const std::string& t) {
        heard.push_back({"Ping", t, rt.Time().frameCount});
        // Posts while the queue is being delivered. If such messages were handled in the same
        // pass, receivers that answer each other could keep a frame from ending.
        rt.Java().CallVoid("com.app", "echo", {t + "!"});
    });
    rt.Java().SendMessage("Ping", "Go", "a");
    rt.Frame(0.1f);
    rt.Frame(0.1f);
    EXPECT_EQ(heard, (std::vector<Heard>{{"Ping", "a", 1}, {"Heard", "a!", 2}}));
}

TEST_F(JavaBridgeTest, SideRunsOnFrameBeforeDeliveryAndItsMessagesArriveThatFrame) {
    Listen("Timer");
    side->onFrame = [&] {
        // The frame number has already been raised when OnFrame runs, so the tick is posted in
        // frame 2 and must arrive in frame 2.
        if (rt.Time().frameCount == 2) rt.Java().SendMessage("Timer", "Tick", "2");
    };
    for (int i = 0; i < 3; ++i) rt.Frame(0.1f);
    EXPECT_EQ(side->frames, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(heard, (std::vector<Heard>{{"Tick", "2", 2}}));
}

// Four receivers share a name; b loses its owner and c is removed, so a and d remain. The first
// message goes to both of them, in order of registration, before the second is delivered.
TEST_F(JavaBridgeTest, MessagesGoToEveryLiveReceiverOfTheNameInOrder) {
    std::vector<std::string> order;
    auto add = [&](const char* tag, Ref<Object> owner = {}) {
        return rt.Java().AddReceiver("Ctl", owner, [&order, tag](const std::string& m, const std::string& t) {
            order.push_back(std::string(tag) + ":" + m + "(" + t + ")");
        });
    };
    SceneObject* gone = rt.GetScene().CreateObject("gone");
    SceneObject* kept = rt.GetScene().CreateObject("kept");
    add("a", Ref<Object>(kept));
    add("b", Ref<Object>(gone));
    int removed = add("c");
    add("d");
    rt.Java().RemoveReceiver(removed);
    rt.GetScene().Destroy(gone);

    rt.Java().SendMessage("Ctl", "Show", "ad1");
    rt.Java().SendMessage("Ctl", "Hide", "ad1");
    rt.Frame(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"a:Show(ad1)", "d:Show(ad1)", "a:Hide(ad1)", "d:Hide(ad1)"}));
    EXPECT_TRUE(rt.Java().HasReceiver("Ctl"));
}

TEST_F(JavaBridgeTest, ReceiverRemovedByAnEarlierOneMissesTheCurrentMessage) {
    // Captured by reference, because the id is known only after the second receiver is added,
    // which is later than the lambda that uses it.
    int second = 0;
    rt.Java().AddReceiver("Ctl", {}, [&](const std::string& m, const std::string&) {
        heard.push_back({"first:" + m, "", 0});
        rt.Java().RemoveReceiver(second);
    });
    second = rt.Java().AddReceiver("Ctl", {}, [&](const std::string& m, const std::string&) {
        heard.push_back({"second:" + m, "", 0});
    });
    rt.Java().SendMessage("Ctl", "A");
    rt.Frame(0.1f);
    EXPECT_EQ(heard, (std::vector<Heard>{{"first:A", "", 0}}));
}

// A message nobody takes is expected in normal use, so it is logged as information and not as a
// warning or error. It also leaves the queue and is not tried again.
TEST_F(JavaBridgeTest, UndeliverableMessagesAreDroppedWithAnInfoLog) {
    SceneObject* owner = rt.GetScene().CreateObject("owner");
    Listen("Dead", Ref<Object>(owner));
    rt.GetScene().Destroy(owner);
    // Returning false tells the bridge that the receiver has no such method.
    rt.Java().AddReceiver("Picky", {}, [](const std::string& m, const std::string&) { return m == "Known"; });

    rt.Java().SendMessage("Nobody", "MixtureShow", "ad1");
    rt.Java().SendMessage("Dead", "MixtureShow", "ad2");
    rt.Java().SendMessage("Picky", "Unknown", "x");
    rt.Java().SendMessage("Picky", "Known", "y");
    rt.Frame(0.1f);

    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(rt.Java().HasReceiver("Dead"));
    EXPECT_TRUE(log.Contains("no receiver 'Nobody' for MixtureShow", LogType::Info));
    EXPECT_TRUE(log.Contains("no receiver 'Dead'", LogType::Info));
    EXPECT_TRUE(log.Contains("receiver 'Picky' has no method Unknown", LogType::Info));
    EXPECT_FALSE(log.Contains("no method Known"));
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
    EXPECT_EQ(rt.Java().QueuedCount(), 0u);
}

// Every way a call cannot reach the Java side answers at once like a missing side.
TEST_F(JavaBridgeTest, CallsThatCannotBeMadeAnswerDefaultsWithAWarning) {
    // The prepared answers all differ from the defaults, so a call that did get through would show
    // in its result.
    side->answers = {{"text", Value(std::string("hi"))}, {"flag", Value(true)}, {"num", Value(7)}};
    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* cls;
        const char* why;
    } cases[] = {
        {"class failed to open", [&] { EXPECT_FALSE(rt.Java().OpenClass("com.missing")); }, "com.missing",
         "class not open"},
        {"class never opened", [] {}, "com.never", "class not open"},
        {"no side attached", [&] { rt.Java().Detach(); }, "com.app", "no Java side attached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row without a side detaches it, so each round attaches the side again before its own
        // setup.
        rt.Java().Attach(side);
        side->calls.clear();
        log.Clear();
        c.setup();
        EXPECT_FALSE(rt.Java().IsClassOpen(c.cls));
        EXPECT_EQ(rt.Java().CallString(c.cls, "text"), "");
        EXPECT_FALSE(rt.Java().CallBool(c.cls, "flag"));
        EXPECT_EQ(rt.Java().CallInt(c.cls, "num"), 0);
        // A call that got through would post a message, which the empty queue below rules out.
        rt.Java().CallVoid(c.cls, "echo", {"x"});
        EXPECT_TRUE(std::holds_alternative<std::monostate>(rt.Java().CallStatic(c.cls, "text")));
        EXPECT_TRUE(side->calls.empty());
        EXPECT_TRUE(log.Contains(c.why, LogType::Warning));
        EXPECT_EQ(log.Count(LogType::Error), 0u);
        EXPECT_EQ(rt.Java().QueuedCount(), 0u);
    }
}

TEST_F(JavaBridgeTest, TypedCallsPassMatchingAnswersAndRefuseOthers) {
    ASSERT_TRUE(rt.Java().OpenClass("com.app"));
    side->answers = {{"text", Value(std::string("CN"))}, {"flag", Value(true)}, {"num", Value(42)}};
    EXPECT_EQ(rt.Java().CallString("com.app", "text"), "CN");
    EXPECT_TRUE(rt.Java().CallBool("com.app", "flag"));
    EXPECT_EQ(rt.Java().CallInt("com.app", "num"), 42);
    // An empty answer is what a void call expects, so this logs no error.
    rt.Java().CallVoid("com.app", "nothing");
    EXPECT_EQ(log.Count(LogType::Error), 0u);

    struct Case {
        const char* what;
        // Makes the mismatched call and tells whether the default came back. The void case has no
        // result to check, so there only the log counts.
        std::function<bool()> wrongCallIsDefault;
        const char* message;
    } cases[] = {
        {"text asked, int given", [&] { return rt.Java().CallString("com.app", "num") == ""; },
         "com.app.num answered int, expected String"},
        {"text asked, void given", [&] { return rt.Java().CallString("com.app", "nothing") == ""; },
         "com.app.nothing answered void, expected String"},
        {"bool asked, text given", [&] { return !rt.Java().CallBool("com.app", "text"); },
         "com.app.text answered String, expected boolean"},
        {"int asked, bool given", [&] { return rt.Java().CallInt("com.app", "flag") == 0; },
         "com.app.flag answered boolean, expected int"},
        {"void asked, text given",
         [&] {
             rt.Java().CallVoid("com.app", "text");
             return true;
         },
         "com.app.text answered String, expected void"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_TRUE(c.wrongCallIsDefault());
        EXPECT_TRUE(log.Contains(c.message, LogType::Error));
    }
}

TEST_F(JavaBridgeTest, ThrowingSideIsLoggedAndAnswersTheDefault) {
    ASSERT_TRUE(rt.Java().OpenClass("com.app"));
    // The exception must not leave the bridge; the caller just gets the empty text. The four
    // arguments cover the four types that the log line names.
    EXPECT_EQ(rt.Java().CallString("com.app", "boom", {"a1", true, 3, 0.5f}), "");
    // Argument and answer values (ids, codes) never reach the log: only their types.
    EXPECT_TRUE(log.Contains(
        "com.app.boom(String, boolean, int, float) threw: java.lang.IllegalStateException", LogType::Error));
    EXPECT_FALSE(log.Contains("a1"));
}

// Left to itself, C++ prefers turning a char pointer into a bool over building a std::string from
// it, so the argument type has to guard against that.
TEST_F(JavaBridgeTest, ArgumentsKeepTheirJavaTypes) {
    // A string literal must stay a String (not turn into a boolean), a float a float.
    std::vector<Arg> args{"ad1", false, 3, 0.25f, std::string("x\"y")};
    // Describe prints values with quotes escaped, whereas TypeName gives the type alone, as used
    // in the bridge's error log.
    EXPECT_EQ(java::Describe(args), "(\"ad1\", false, 3, 0.25f, \"x\\\"y\")");
    EXPECT_STREQ(java::TypeName(args[0]), "String");
    EXPECT_STREQ(java::TypeName(args[3]), "float");
}

TEST_F(JavaBridgeTest, AttachingAnotherSideDetachesTheOldOneAndForgetsOpenClasses) {
    ASSERT_TRUE(rt.Java().OpenClass("com.app"));
    EXPECT_EQ(side->opens, 1);
    EXPECT_TRUE(rt.Java().OpenClass("com.app")); // already open: not asked again
    EXPECT_EQ(side->opens, 1);

    auto other = std::make_shared<FakeSide>(rt.Java());
    rt.Java().Attach(other);
    EXPECT_EQ(side->detached, 1);
    EXPECT_EQ(other->attached, 1);
    // Which classes are open depends on the side that opened them, so a new side has to be asked
    // afresh.
    EXPECT_FALSE(rt.Java().IsClassOpen("com.app"));
    EXPECT_EQ(rt.Java().SideAs<FakeSide>(), other);

    rt.Frame(0.1f);
    EXPECT_TRUE(side->frames.empty());
    EXPECT_EQ(other->frames.size(), 1u);
}

// Uses no fixture, because the runtime has to end in the middle of the test. The test's own shared
// pointer keeps the side alive so that its counter can be read afterwards.
TEST(JavaBridgeLifetimeTest, TheSideHearsTheRuntimeEnd) {
    std::shared_ptr<FakeSide> side;
    {
        Runtime rt;
        side = std::make_shared<FakeSide>(rt.Java());
        rt.Java().Attach(side);
        EXPECT_EQ(side->attached, 1);
    }
    EXPECT_EQ(side->detached, 1);
}

TEST_F(JavaBridgeTest, MessagesPostedFromOtherThreadsAllArriveInEachThreadsOrder) {
    // Needs no lock: receivers run inside Frame, on this thread, and the workers only post.
    std::map<std::string, std::vector<int>> byThread;
    rt.Java().AddReceiver("Worker", {}, [&](const std::string& m, const std::string& t) {
        byThread[m].push_back(std::stoi(t));
    });
    constexpr int kThreads = 4, kEach = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                rt.Java().SendMessage("Worker", "t" + std::to_string(t), std::to_string(i));
        });
    // Frames run while the threads post: nothing may be lost or delivered twice.
    while (byThread.size() < kThreads || std::any_of(byThread.begin(), byThread.end(), [](auto& kv) {
               return kv.second.size() < static_cast<std::size_t>(kEach);
           })) {
        rt.Frame(0.01f);
        // Ends the wait if a message is lost, so that the checks below fail and the test does not
        // hang.
        if (rt.Time().frameCount > 100000) break;
    }
    // Joined before the checks, because a failing ASSERT returns at once and destroying a thread
    // that is still joinable ends the program.
    for (auto& th : threads) th.join();
    // Picks up anything still queued, so a message delivered twice would push a count above 300.
    rt.Frame(0.01f);
    ASSERT_EQ(byThread.size(), static_cast<std::size_t>(kThreads));
    for (auto& [name, seq] : byThread) {
        ASSERT_EQ(seq.size(), static_cast<std::size_t>(kEach)) << name;
        // Order is promised only within one thread; how the four threads interleave is left open.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seq[i], i) << name;
    }
}

} // namespace
