#pragma once
// The road to the app's Java side: static calls on named Java classes and text messages back to named
// receivers, as the phone's player offers them.
//
// Calls. A class is opened once (OpenClass) and then called by method name with a list of arguments
// (text, boolean, int, float). A call answers void, text, boolean or int. Without an attached side, or on
// a class that is not open (never opened, or its opening failed), a call makes no Java call and answers
// like a missing side: nothing / "" / false / 0, with a warning. The typed calls check the answer's type:
// a wrong type is logged as an error and the default is returned. A side that throws is logged as an
// error and answers the default.
//
// Messages. The Java side (from any thread) posts (object name, method, text). Posted messages wait in a
// queue and are delivered by DeliverQueued, which the runtime runs once per frame before anything else of
// the game: never inside the call that caused them. A message goes to every receiver registered under its
// object name, in the order they were added. A receiver whose owner has been destroyed is dropped. A
// message that finds no receiver, or that every receiver reports as an unknown method (a handler that
// returns false), is dropped with an info log. Messages posted while a delivery runs wait for the next
// frame.
//
// The attached side's OnFrame runs at the start of every DeliverQueued with the runtime's time, so that
// what it answers in that frame is delivered in the same frame.
#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Runtime;
struct TimeState;

namespace java {

// A call's argument: Java String, boolean, int or float.
using Arg = std::variant<std::string, bool, int, float>;
// A call's answer: void (monostate), String, boolean or int.
using Value = std::variant<std::monostate, std::string, bool, int>;

// Java type names: "String", "boolean", "int", "float"; "void" for an empty answer.
const char* TypeName(const Arg& arg);
const char* TypeName(const Value& value);
// For logs: a text in quotes, booleans as true/false, floats with an "f".
std::string Describe(const Arg& arg);
std::string Describe(const std::vector<Arg>& args); // "(\"a\", true, 3)"
std::string Describe(const Value& value);
// For logs that must not show values (ids, codes and keys travel as arguments): the types only,
// "(String, boolean)".
std::string Signature(const std::vector<Arg>& args);

class Bridge;

// What the app's Java side offers. Implemented by the simulated side of the desktop host.
class JavaSide {
  public:
    virtual ~JavaSide() = default;
    // True when the class exists and can be called.
    virtual bool OpenClass(const std::string& cls) = 0;
    virtual Value CallStatic(const std::string& cls, const std::string& method,
                             const std::vector<Arg>& args) = 0;
    // Once per frame, before the frame's messages are delivered.
    virtual void OnFrame(const TimeState& time) { (void)time; }
    // The bridge took this side / let it go (Detach, another Attach, or the bridge's end).
    virtual void OnAttached(Bridge& bridge) { (void)bridge; }
    virtual void OnDetached() {}
};

class Bridge {
  public:
    // Runs for a message: (method, text). False means "no such method here".
    using Handler = std::function<bool(const std::string& method, const std::string& text)>;

    explicit Bridge(Runtime& rt);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    Runtime& GetRuntime() const { return rt_; }

    // Replaces the attached side (null detaches). Every class has to be opened again.
    void Attach(std::shared_ptr<JavaSide> side);
    void Detach();
    bool IsAttached() const { return side_ != nullptr; }
    const std::shared_ptr<JavaSide>& Side() const { return side_; }
    // The attached side as T, or null.
    template <class T> std::shared_ptr<T> SideAs() const { return std::dynamic_pointer_cast<T>(side_); }

    // Opens the class on the attached side; false (and a warning) without a side or when it fails.
    bool OpenClass(const std::string& cls);
    bool IsClassOpen(const std::string& cls) const { return openClasses_.count(cls) != 0; }

    // The untyped call: whatever the side answers (void without a side or an open class).
    Value CallStatic(const std::string& cls, const std::string& method, const std::vector<Arg>& args = {});
    void CallVoid(const std::string& cls, const std::string& method, const std::vector<Arg>& args = {});
    std::string CallString(const std::string& cls, const std::string& method,
                           const std::vector<Arg>& args = {});
    bool CallBool(const std::string& cls, const std::string& method, const std::vector<Arg>& args = {});
    int CallInt(const std::string& cls, const std::string& method, const std::vector<Arg>& args = {});

    // Thread-safe. Delivered by the next DeliverQueued.
    void SendMessage(std::string objectName, std::string method, std::string text = {});
    std::size_t QueuedCount() const;

    // Registers a receiver for messages to `objectName`. `handler` is called as handler(method, text) and
    // returns either nothing (every method is taken) or bool (false: unknown method). With an owner, the
    // receiver goes once the owner is destroyed; without one it stays until RemoveReceiver. Returns an id
    // (never 0, never reused).
    template <class F> int AddReceiver(std::string objectName, Ref<Object> owner, F handler) {
        using R = std::invoke_result_t<F&, const std::string&, const std::string&>;
        if constexpr (std::is_same_v<R, bool>) {
            return AddHandler(std::move(objectName), std::move(owner), Handler(std::move(handler)));
        } else {
            static_assert(std::is_void_v<R>, "a receiver returns void or bool");
            return AddHandler(std::move(objectName), std::move(owner),
                              [h = std::move(handler)](const std::string& m, const std::string& t) mutable {
                                  h(m, t);
                                  return true;
                              });
        }
    }
    void RemoveReceiver(int id);
    // True when a live receiver is registered under the name.
    bool HasReceiver(std::string_view objectName) const;

    // The side's OnFrame, then delivery of the messages queued so far.
    void DeliverQueued();

  private:
    struct Receiver {
        int id;
        std::string objectName;
        Ref<Object> owner;
        Handler handler;
        bool Alive() const { return owner.Identity() == nullptr || owner; }
    };
    struct Message {
        std::string objectName, method, text;
    };

    int AddHandler(std::string objectName, Ref<Object> owner, Handler handler);
    // Null (after a warning) when the call cannot be made.
    std::shared_ptr<JavaSide> CallTarget(const std::string& cls, const std::string& method,
                                         const std::vector<Arg>& args, const char* answer);
    Value Invoke(const std::string& cls, const std::string& method, const std::vector<Arg>& args,
                 const char* answer);
    void Deliver(const Message& m);
    void PruneDeadReceivers();

    Runtime& rt_;
    std::shared_ptr<JavaSide> side_;
    std::set<std::string, std::less<>> openClasses_;
    std::vector<Receiver> receivers_;
    int nextReceiverId_ = 1;
    mutable std::mutex queueMutex_;
    std::vector<Message> queue_;
};

} // namespace java
} // namespace engine
