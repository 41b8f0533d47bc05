/*
 * Receives HTTP requests on the listening side, records them and turns each into a reply. Handle
 * runs on a connection thread: it rebuilds the request from the raw bytes, logs it, asks Answer
 * for a reply and waits out latch and delay before filling in the response. mutex_ guards the log
 * and the tables, stopMutex_ the waits that Stop cuts short, logMutex_ the sink. Handlers and
 * deciphering run with mutex_ free, so a handler may call the server's public methods.
 */
#include "devserver/Server.h"

#include "devserver/GameEndpoints.h"
#include "devserver/HttpListener.h"
#include "devserver/RecordingStream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace devserver {

namespace {
// Used for binding and for BaseUrl alike; as a loopback address it keeps other machines from
// connecting.
constexpr const char* kHost = "127.0.0.1";

// Matches without regard to case and anywhere in the value, so "gzip, Chunked" counts as chunked
// too.
bool IsChunked(const RecordedRequest& r) {
    auto te = r.Header("Transfer-Encoding");
    if (!te) return false;
    std::string lower = *te;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("chunked") != std::string::npos;
}
} // namespace

// The callback may hold `this` because a Server can be neither copied nor moved. logMutex_ and
// logSink_ are declared before state_, so they exist as long as state_ can log.
Server::Server() : state_([this](const std::string& line) { Log(line); }) {}

// Destroying a std::thread that is still joinable ends the program, so the listening thread is
// joined first.
Server::~Server() { Stop(); }

void Server::Fail(std::string reason) {
    lastError_ = std::move(reason);
    Log("devserver: " + lastError_);
}

// Until the bind has succeeded only lastError_ and stopping_ change, so a failed call can be
// repeated with another port. A call on a running server fails and leaves that server as it is.
bool Server::Start(int port, std::filesystem::path stateFile) {
    lastError_.clear();
    if (listener_) {
        Fail("already running on " + std::string(kHost) + ":" + std::to_string(port_));
        return false;
    }
    if (port < 0 || port > 65535) {
        Fail("port " + std::to_string(port) + " is out of range");
        return false;
    }
    // An earlier Stop leaves the flag set; without this reset Hold and Delay would give up at once
    // after a restart.
    stopping_ = false;
    auto listener =
        std::make_unique<HttpListener>(stopping_, [this](const httplib::Request& req, httplib::Response& res,
                                                         RecordingStream& raw) { Handle(req, res, raw); });
    // Cleared so that a failed bind does not report the error of some earlier call; it is read
    // again before Fail can change it.
    errno = 0;
    int bound = port;
    bool ok;
    if (port == 0) {
        bound = listener->bind_to_any_port(kHost);
        ok = bound > 0;
    } else {
        ok = listener->bind_to_port(kHost, port);
    }
    if (!ok) {
        int err = errno;
        Fail("cannot listen on " + std::string(kHost) + ":" + std::to_string(port) +
             (err ? std::string(": ") + std::strerror(err) : std::string()));
        return false;
    }
    listener->WidenBacklog();
    // Opened only after the bind, so a start that fails on a taken port leaves the state store
    // alone, and before the thread starts, so the first request already finds the saved state.
    state_.Open(std::move(stateFile));

    listener_ = std::move(listener);
    // Shared with the thread, so the flag outlives this call. It ends the wait below when
    // listening fails before is_running was ever seen true.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    HttpListener* l = listener_.get();
    thread_ = std::thread([l, finished] {
        l->listen_after_bind();
        *finished = true;
    });
    // The socket already accepts into its backlog; wait for the accept loop as well, because the
    // library's stop() does nothing before that loop has begun.
    while (!l->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set before running_, so a thread that sees Running() turn true also finds the port.
    port_ = bound;
    running_ = true;
    return true;
}

void Server::Stop() {
    if (!listener_) return;
    std::vector<std::shared_ptr<ReplyLatch>> held;
    {
        // Under the lock a Delay cannot miss the signal between testing the flag and going to
        // sleep, and a Hold either has its latch in this copy or sees the flag and refuses to
        // wait.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
        held = held_;
    }
    stopSignal_.notify_all();
    // Woken before the join, since a connection thread still waiting on a latch would keep the
    // listening thread from ending. The copied pointers keep each latch alive even if its Hold has
    // already returned.
    for (const auto& latch : held) latch->Wake();
    listener_->stop();
    if (thread_.joinable()) thread_.join();
    // Only after the join, because the thread uses the listener through a raw pointer. A null
    // listener_ is also what lets Start run again.
    listener_.reset();
    running_ = false;
    port_ = 0;
}

std::string Server::BaseUrl() const { return "http://" + std::string(kHost) + ":" + std::to_string(port_); }

void Server::SetLogSink(LogSink sink) {
    std::lock_guard lock(logMutex_);
    logSink_ = std::move(sink);
}

// The sink runs under logMutex_, which keeps lines whole and in order; a sink that logs through
// this server or calls SetLogSink would deadlock. An empty sink means standard error.
void Server::Log(const std::string& line) const {
    std::lock_guard lock(logMutex_);
    if (logSink_) {
        logSink_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

void Server::AddEndpoint(Endpoint endpoint) {
    std::lock_guard lock(mutex_);
    for (auto& e : endpoints_) {
        if (e.method == endpoint.method && e.path == endpoint.path) {
            // Replaced in place, so the entry keeps its position. A request already being answered
            // goes on with its own copy of the old handler.
            e = std::move(endpoint);
            return;
        }
    }
    endpoints_.push_back(std::move(endpoint));
}

void Server::RemoveEndpoint(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    std::erase_if(endpoints_, [&](const Endpoint& e) { return e.method == method && e.path == path; });
}

std::vector<Endpoint> Server::Endpoints() const {
    std::lock_guard lock(mutex_);
    return endpoints_;
}

void Server::SetSetting(const std::string& key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    settings_[key] = std::move(value);
}

nlohmann::json Server::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<RecordedRequest> Server::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void Server::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Counts what the log holds, including requests from before the call, so ClearRequests lowers the
// count. The lock is released while waiting, and n = 0 returns true at once.
bool Server::WaitForRequests(std::size_t n, double timeoutSeconds) const {
    std::unique_lock lock(mutex_);
    return requestsChanged_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                     [&] { return requests_.size() >= n; });
}

void Server::QueueReply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    queued_[path].push_back(std::move(reply));
}

void Server::ClearQueuedReplies() {
    std::lock_guard lock(mutex_);
    queued_.clear();
}

std::size_t Server::QueuedReplies(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = queued_.find(path);
    return it == queued_.end() ? 0 : it->second.size();
}

void Server::AddFault(FaultRule rule) {
    // Fault lowers the count before testing it, so a rule added with 0 would otherwise still
    // answer once.
    if (rule.count <= 0) return;
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(rule));
}

void Server::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<FaultRule> Server::Faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

// Works in two locked steps with the deciphering between them. The second step searches the list
// anew, because rules may have come or gone meanwhile.
std::optional<Reply> Server::Fault(const RecordedRequest& request) {
    bool wantsCode = false;
    nlohmann::json settings;
    {
        std::lock_guard lock(mutex_);
        if (faults_.empty()) return std::nullopt;
        // Settings are copied and the body deciphered only when some rule asks for a game code.
        wantsCode = std::any_of(faults_.begin(), faults_.end(), [](auto& f) { return !f.gameCode.empty(); });
        if (wantsCode) settings = settings_;
    }
    // Deciphering happens outside the lock; only a real game body has a game code.
    std::string code;
    if (wantsCode) {
        auto text = [&](const char* name) {
            auto it = settings.find(name);
            return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        std::string key = text(GameEndpoints::kKeySetting), iv = text(GameEndpoints::kIvSetting);
        auto body = request.GameBody(key, iv);
        if (body && body->is_object())
            if (auto it = body->find("gameCode"); it != body->end() && it->is_string()) code = *it;
    }
    const std::string path = request.Path();
    // Matching and counting down share one lock, so two requests cannot use up the same answer.
    // With count 2 the first match leaves 1, and the second reaches 0 and removes the rule.
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->path.empty() && it->path != path) continue;
        if (!it->gameCode.empty() && it->gameCode != code) continue;
        // Copied first, because erasing the rule invalidates the iterator.
        int status = it->status;
        if (--it->count <= 0) faults_.erase(it);
        return Reply::Error(status, status, "scripted server fault");
    }
    return std::nullopt;
}

void Server::Handle(const httplib::Request& request, httplib::Response& response, RecordingStream& raw) {
    RecordedRequest record;
    if (auto parsed = RecordedRequest::Parse(raw.Recorded())) {
        record = std::move(*parsed);
        // The bytes after a chunked header block still carry the chunk framing: take the decoded body.
        if (IsChunked(record)) record.body = request.body;
    } else {
        // Not expected (the library accepted the request); keep what the library parsed.
        record.method = request.method;
        record.target = request.target;
        for (const auto& [name, value] : request.headers) record.headers.emplace_back(name, value);
        record.body = request.body;
    }
    // Real time, not clock_, so a day offset does not shift the request log.
    record.time = std::chrono::system_clock::now();
    {
        std::lock_guard lock(mutex_);
        // Logged before the answer is sought, so WaitForRequests can see a request whose reply is
        // still held or delayed.
        requests_.push_back(record);
    }
    requestsChanged_.notify_all();

    Reply reply = Answer(record);
    // The latch comes first, so the delay starts at its release. If either wait is cut short by
    // Stop, the connection is dropped.
    if ((reply.latch && !Hold(reply.latch)) || (reply.delaySeconds > 0 && !Delay(reply.delaySeconds))) {
        raw.Abort();
        Log("devserver: " + record.method + " " + record.Path() + " dropped: the server is stopping");
        return;
    }
    response.status = reply.status;
    // The response's header map allows repeated names, so a reply may carry the same header twice.
    for (auto& [name, value] : reply.headers) response.headers.emplace(name, value);
    response.body = std::move(reply.body);
    Log("devserver: " + record.method + " " + record.Path() + " -> " + std::to_string(reply.status));
}

Reply Server::Answer(const RecordedRequest& request) {
    const std::string path = request.Path();
    Handler handler;
    bool pathKnown = false;
    nlohmann::json settings;
    {
        std::lock_guard lock(mutex_);
        auto q = queued_.find(path);
        if (q != queued_.end() && !q->second.empty()) {
            // Taken out under the lock, so two simultaneous requests never get the same queued
            // reply.
            Reply r = std::move(q->second.front());
            q->second.pop_front();
            if (q->second.empty()) queued_.erase(q);
            return r;
        }
        for (const auto& e : endpoints_) {
            if (e.path != path) continue;
            pathKnown = true;
            if (e.method == request.method) {
                // A copy, so the endpoint may be replaced or removed while its handler runs.
                handler = e.handler;
                break;
            }
        }
        settings = settings_;
    }
    // Called with mutex_ free because Fault locks it itself. Coming before the handler check, a
    // rule also answers paths that have no endpoint.
    if (auto fault = Fault(request)) return *fault;
    if (!handler)
        return pathKnown ? Reply::Error(405, 405, "method not allowed") : Reply::Error(404, 404, "not found");

    Context context(state_, request.Header("Authorization").value_or(""), std::move(settings), clock_.Now());
    // An exception from a handler becomes a 500 here; its text goes to the log and not into the
    // reply.
    try {
        return handler(request, context);
    } catch (const std::exception& e) {
        Log("devserver: " + request.method + " " + path + " failed: " + e.what());
    } catch (...) {
        Log("devserver: " + request.method + " " + path + " failed");
    }
    return Reply::Error(500, 500, "internal error");
}

bool Server::Hold(const std::shared_ptr<ReplyLatch>& latch) {
    {
        std::lock_guard lock(stopMutex_);
        if (stopping_) return false;
        held_.push_back(latch);
    }
    const bool released = latch->Wait(stopping_);
    std::lock_guard lock(stopMutex_);
    // Removes one entry only: copies of a reply can hold several connections on one latch, which
    // is then listed once for each.
    held_.erase(std::find(held_.begin(), held_.end(), latch));
    return released;
}

bool Server::Delay(double seconds) {
    std::unique_lock lock(stopMutex_);
    // wait_for returns the predicate's value: true means the server is stopping, hence the
    // negation. The flag is tested before sleeping, so a delay that begins during a stop ends at
    // once.
    return !stopSignal_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return stopping_.load(); });
}

} // namespace devserver
