/*
 * Carries static calls from the game to an attached Java side and brings text messages back to
 * named receivers. The typed calls go through Invoke, which asks CallTarget for a usable side and
 * turns a thrown std::exception into an empty answer; the wrapper then checks the answer's type.
 * Messages gather in a queue until DeliverQueued takes them as one batch and passes them to
 * Deliver. A side must be attached and the class opened before a call gets through, and changing
 * the side closes every class. The mutex covers the queue alone, not the side, the classes or the
 * receivers.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace engine::java {

namespace {

// Merges one lambda per variant alternative into a single visitor for std::visit. Each alternative
// has an exact match in the visitors below, so a bool is not converted and taken by the int
// lambda.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// Escapes quotes and backslashes so that the closing quote stays recognisable: a"b becomes "a\"b".
// Other characters, line breaks included, pass unchanged.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// std::to_chars gives the shortest text that reads back as the same float, whatever the locale:
// 1.5 becomes "1.5f" and 2.0 becomes "2f".
std::string FloatText(float f) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc{}) return "?f";
    // to_chars writes no terminating zero, so the string is built from the range that ends at end.
    return std::string(buf, end) + "f";
}

std::string CallName(const std::string& cls, const std::string& method) { return cls + "." + method; }

} // namespace

const char* TypeName(const Arg& arg) {
    return std::visit(Overloaded{[](const std::string&) { return "String"; }, [](bool) { return "boolean"; },
                                 [](int) { return "int"; }, [](float) { return "float"; }},
                      arg);
}

const char* TypeName(const Value& value) {
    return std::visit(Overloaded{[](std::monostate) { return "void"; },
                                 [](const std::string&) { return "String"; }, [](bool) { return "boolean"; },
                                 [](int) { return "int"; }},
                      value);
}

std::string Describe(const Arg& arg) {
    return std::visit(Overloaded{[](const std::string& s) { return Quoted(s); },
                                 [](bool b) { return std::string(b ? "true" : "false"); },
                                 [](int i) { return std::to_string(i); },
                                 [](float f) { return FloatText(f); }},
                      arg);
}

std::string Describe(const std::vector<Arg>& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + Describe(args[i]);
    return out + ")";
}

std::string Signature(const std::vector<Arg>& args) {
    std::string out = "(";
    // The std::string around the separator is needed: TypeName returns a const char*, and two C
    // strings cannot be joined with +.
    for (std::size_t i = 0; i < args.size(); ++i) out += std::string(i ? ", " : "") + TypeName(args[i]);
    return out + ")";
}

std::string Describe(const Value& value) {
    return std::visit(Overloaded{[](std::monostate) { return std::string("void"); },
                                 [](const std::string& s) { return Quoted(s); },
                                 [](bool b) { return std::string(b ? "true" : "false"); },
                                 [](int i) { return std::to_string(i); }},
                      value);
}

Bridge::Bridge(Runtime& rt) : rt_(rt) {}

Bridge::~Bridge() {
    // The side is told while the bridge's members still exist, but with side_ already empty.
    if (auto side = std::move(side_)) side->OnDetached();
}

void Bridge::Attach(std::shared_ptr<JavaSide> side) {
    // Attaching the same side again keeps its opened classes and runs neither callback.
    if (side == side_) return;
    Detach();
    if (!side) return;
    side_ = std::move(side);
    // Keep a reference: OnAttached may itself replace the side.
    auto keep = side_;
    keep->OnAttached(*this);
}

void Bridge::Detach() {
    // Opened classes belong to the side that opened them. With the set cleared and side_ moved out
    // first, a call made from OnDetached finds no side and gets the default answer.
    openClasses_.clear();
    if (auto old = std::move(side_)) old->OnDetached();
}

bool Bridge::OpenClass(const std::string& cls) {
    if (!side_) {
        Log::Warning("java: no Java side attached; class " + cls + " not opened");
        return false;
    }
    if (IsClassOpen(cls)) return true;
    // The local copy keeps the side alive should it detach itself while opening the class, and is
    // compared with side_ afterwards.
    auto side = side_;
    bool ok = false;
    try {
        ok = side->OpenClass(cls);
    } catch (const std::exception& e) {
        Log::Error("java: opening class " + cls + " threw: " + e.what());
        ok = false;
    }
    if (!ok) {
        Log::Warning("java: class " + cls + " could not be opened");
        return false;
    }
    // The side may have been replaced while it opened the class.
    if (side == side_) openClasses_.insert(cls);
    // False after a replacement: the class was opened on a side that later calls no longer reach.
    return side == side_;
}

// Checks for the side before the class, so the warning names the first obstacle. The caller gets
// its own shared_ptr, which keeps the side alive even if the call detaches it.
std::shared_ptr<JavaSide> Bridge::CallTarget(const std::string& cls, const std::string& method,
                                             const std::vector<Arg>& args, const char* answer) {
    const char* why = nullptr;
    if (!side_)
        why = "no Java side attached";
    else if (!IsClassOpen(cls))
        why = "class not open";
    if (!why) return side_;
    Log::Warning(std::string("java: ") + why + "; " + CallName(cls, method) + Signature(args) + " answers " +
                 answer);
    return nullptr;
}

// The answer parameter is only wording for the warning. A call that was not made and one that
// threw both return void here; the typed wrappers choose the real default.
Value Bridge::Invoke(const std::string& cls, const std::string& method, const std::vector<Arg>& args,
                     const char* answer) {
    auto side = CallTarget(cls, method, args, answer);
    if (!side) return {};
    try {
        return side->CallStatic(cls, method, args);
    } catch (const std::exception& e) {
        Log::Error("java: " + CallName(cls, method) + Signature(args) + " threw: " + e.what());
        return {};
    }
}

Value Bridge::CallStatic(const std::string& cls, const std::string& method, const std::vector<Arg>& args) {
    return Invoke(cls, method, args, "nothing");
}

namespace {

void WrongType(const std::string& cls, const std::string& method, const Value& got, const char* wanted,
               const char* answer) {
    Log::Error("java: " + CallName(cls, method) + " answered " + TypeName(got) + ", expected " + wanted +
               "; answering " + answer);
}

} // namespace

void Bridge::CallVoid(const std::string& cls, const std::string& method, const std::vector<Arg>& args) {
    Value v = Invoke(cls, method, args, "nothing");
    // Void is the expected answer, so a call that was not made or that threw adds no second log
    // entry here.
    if (!std::holds_alternative<std::monostate>(v)) WrongType(cls, method, v, "void", "nothing");
}

std::string Bridge::CallString(const std::string& cls, const std::string& method,
                               const std::vector<Arg>& args) {
    Value v = Invoke(cls, method, args, "\"\"");
    if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
    // Void for a class that is not open is left out, because CallTarget warns about such a call
    // itself. Void for an open class means the side answered nothing or threw, and counts as a
    // wrong type.
    if (!std::holds_alternative<std::monostate>(v) || IsClassOpen(cls))
        WrongType(cls, method, v, "String", "\"\"");
    return {};
}

bool Bridge::CallBool(const std::string& cls, const std::string& method, const std::vector<Arg>& args) {
    Value v = Invoke(cls, method, args, "false");
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (!std::holds_alternative<std::monostate>(v) || IsClassOpen(cls))
        WrongType(cls, method, v, "boolean", "false");
    // The caller cannot tell this default from a real false; only the log shows the difference.
    return false;
}

int Bridge::CallInt(const std::string& cls, const std::string& method, const std::vector<Arg>& args) {
    Value v = Invoke(cls, method, args, "0");
    // Only an exact int is accepted. A boolean true is not read as 1: it is logged as a wrong type
    // and 0 is returned.
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (!std::holds_alternative<std::monostate>(v) || IsClassOpen(cls)) WrongType(cls, method, v, "int", "0");
    return 0;
}

// Only stores the message and runs no handler, so it may be called from inside a delivery.
void Bridge::SendMessage(std::string objectName, std::string method, std::string text) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

std::size_t Bridge::QueuedCount() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

int Bridge::AddHandler(std::string objectName, Ref<Object> owner, Handler handler) {
    int id = nextReceiverId_++;
    // Appending keeps the receivers in order of registration, which is the order Deliver calls
    // them in.
    receivers_.push_back({id, std::move(objectName), std::move(owner), std::move(handler)});
    return id;
}

void Bridge::RemoveReceiver(int id) {
    receivers_.erase(
        std::remove_if(receivers_.begin(), receivers_.end(), [&](const Receiver& r) { return r.id == id; }),
        receivers_.end());
}

bool Bridge::HasReceiver(std::string_view objectName) const {
    // Alive is tested because the entry of a destroyed owner stays in the list until the next
    // Deliver prunes it.
    return std::any_of(receivers_.begin(), receivers_.end(),
                       [&](const Receiver& r) { return r.objectName == objectName && r.Alive(); });
}

void Bridge::PruneDeadReceivers() {
    receivers_.erase(
        std::remove_if(receivers_.begin(), receivers_.end(), [](const Receiver& r) { return !r.Alive(); }),
        receivers_.end());
}

void Bridge::DeliverQueued() {
    // Must run before the swap below, so that messages posted by OnFrame join this batch.
    if (auto side = side_) side->OnFrame(rt_.Time());
    std::vector<Message> batch;
    {
        std::lock_guard lock(queueMutex_);
        // Takes the whole queue at once and frees the lock before a handler runs. A handler that
        // posts would otherwise lock the same non-recursive mutex again.
        batch.swap(queue_);
    }
    for (const Message& m : batch) Deliver(m);
}

void Bridge::Deliver(const Message& m) {
    PruneDeadReceivers();
    // Ids, not entries: a handler may add or remove receivers. One removed during this pass is skipped.
    std::vector<int> ids;
    // A receiver added by a handler misses this message but is found for the next one in the
    // batch.
    for (const Receiver& r : receivers_)
        if (r.objectName == m.objectName) ids.push_back(r.id);
    bool reached = false, taken = false;
    for (int id : ids) {
        auto it =
            std::find_if(receivers_.begin(), receivers_.end(), [&](const Receiver& r) { return r.id == id; });
        // With ids 1 and 3, if the handler of 1 removes 3 or destroys its owner, 3 is skipped
        // here.
        if (it == receivers_.end() || !it->Alive()) continue;
        reached = true;
        Handler handler = it->handler; // the handler may remove its own receiver
        if (handler(m.method, m.text)) taken = true;
    }
    // Logs the length of the text, not its content.
    if (!reached)
        Log::Info("java: no receiver '" + m.objectName + "' for " + m.method + " (" +
                  std::to_string(m.text.size()) + " characters); dropped");
    else if (!taken)
        Log::Info("java: receiver '" + m.objectName + "' has no method " + m.method + "; dropped");
}

} // namespace engine::java
