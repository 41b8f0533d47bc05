#pragma once
// The local reward server: an HTTP server on 127.0.0.1 with its own listening thread, used in-process by
// the game host and the tests and as the lanterncat-devserver program.
//
// Every request is logged first (method, raw target, headers in arrival order, raw body, time), then
// answered by, in this order:
//  1. the oldest reply queued for its path (QueueReply; first in, first out, consumed);
//  2. the first fault rule that matches it (AddFault; see FaultRule), which uses up one of its answers;
//  3. the endpoint of its method and path;
//  4. 405 {"code":405,"msg":"method not allowed"} when the path has endpoints for other methods only;
//  5. 404 {"code":404,"msg":"not found"}.
// Paths are compared exactly, without the query. A reply with a latch is held until the latch is
// released, then one with a delay is held back that long; Stop cuts such a wait short and drops the
// connection without an answer.
//
// Per-user state is keyed by the login token, the value of the request's "Authorization" header, and is
// saved to the state file given to Start (see UserStateStore).
//
// Thread-safety: the request log, the reply queues, the fault rules, the endpoint table, the settings
// and the state may be used from any thread at any time. Start and Stop belong to the owner's thread.
// The log gets one line per request (method, path without query, status) and the server's own notices;
// header values and bodies are never written (they carry tokens).
#include "devserver/Context.h"
#include "devserver/Endpoint.h"
#include "devserver/RecordedRequest.h"
#include "devserver/Reply.h"
#include "devserver/ServerClock.h"
#include "devserver/UserStateStore.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

class HttpListener;
class RecordingStream;

// A scripted failure: the next `count` requests it matches are answered with HTTP `status` and the
// body {"code": status, "msg": "scripted server fault"}, whatever their endpoint would say.
struct FaultRule {
    std::string path;     // the request's path (without query) must be this; empty: any path
    std::string gameCode; // non-empty: only requests whose game body, deciphered with the game cipher's
                          // settings (GameEndpoints::kKeySetting / kIvSetting), has this "gameCode"
    int status = 500;
    int count = 1;
};

class Server {
  public:
    using LogSink = std::function<void(const std::string& line)>;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1:port (0: a free port, see Port()), loads the state file when one is given and
    // starts the listening thread; connections are accepted when it returns true. False, with the reason
    // in LastError() and the log, when the server already runs or the port cannot be bound.
    bool Start(int port = 0, std::filesystem::path stateFile = {});
    // Stops listening, ends every connection (also those waiting on a delayed reply) and joins the
    // threads. Idempotent; the destructor calls it. The server may be started again afterwards.
    void Stop();
    bool Running() const { return running_; }
    // The bound port; 0 when not running.
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;
    const std::string& LastError() const { return lastError_; }

    // Where log lines go; standard error until set. Called from server threads, one line at a time.
    void SetLogSink(LogSink sink);

    // Endpoint table. An endpoint with the method and path of an existing one replaces it.
    void AddEndpoint(Endpoint endpoint);
    void RemoveEndpoint(const std::string& method, const std::string& path);
    std::vector<Endpoint> Endpoints() const;

    // Server settings handed to handlers (a JSON object; a snapshot per request).
    void SetSetting(const std::string& key, nlohmann::json value);
    nlohmann::json Settings() const;

    // Request log.
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    // Waits until at least n requests are logged; false when `timeoutSeconds` pass first.
    bool WaitForRequests(std::size_t n, double timeoutSeconds) const;

    // Scripted replies for a path (without query), used before the endpoint table.
    void QueueReply(const std::string& path, Reply reply);
    void ClearQueuedReplies();
    std::size_t QueuedReplies(const std::string& path) const;

    // Fault rules, checked in the order added; a rule lapses once it has answered `count` requests.
    void AddFault(FaultRule rule);
    void ClearFaults();
    // The rules still waiting for requests, with the answers they have left.
    std::vector<FaultRule> Faults() const;

    // The clock every handler reads (real time until given another source).
    ServerClock& Clock() { return clock_; }

    // Per-user state (see UserStateStore).
    nlohmann::json State(const std::string& token) const { return state_.Get(token); }
    bool UpdateState(const std::string& token, const std::function<void(nlohmann::json&)>& change) {
        return state_.Update(token, change);
    }
    UserStateStore& States() { return state_; }

  private:
    void Handle(const httplib::Request& request, httplib::Response& response, RecordingStream& raw);
    Reply Answer(const RecordedRequest& request);
    // The reply of the first fault rule that matches, using up one of its answers.
    std::optional<Reply> Fault(const RecordedRequest& request);
    // Wait out a delay or a latch; false when the server began stopping during the wait.
    bool Delay(double seconds);
    bool Hold(const std::shared_ptr<ReplyLatch>& latch);
    void Log(const std::string& line) const;
    void Fail(std::string reason);

    mutable std::mutex mutex_; // log, queues, faults, endpoints, settings
    mutable std::condition_variable requestsChanged_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, std::deque<Reply>> queued_;
    std::vector<FaultRule> faults_;
    std::vector<Endpoint> endpoints_;
    nlohmann::json settings_ = nlohmann::json::object();

    mutable std::mutex logMutex_;
    LogSink logSink_;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    std::atomic<bool> stopping_{false};
    // Latches that hold a connection now, woken by Stop.
    std::vector<std::shared_ptr<ReplyLatch>> held_;

    ServerClock clock_;
    UserStateStore state_;
    std::unique_ptr<HttpListener> listener_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> port_{0};
    std::string lastError_;
};

} // namespace devserver
