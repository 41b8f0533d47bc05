#pragma once
// The engine's HTTP client: asynchronous transfers on one libcurl multi handle, stepped by the runtime
// once per frame (Poll, frame phase 2) without ever blocking; only WaitForCompletion, asked for by the
// program between frames, waits.
//
//     http::Request req;
//     req.method = "POST";
//     req.url = base + "/api/login";
//     req.headers = {{"Content-Type", "application/json"}, {"sign", ""}};
//     req.body = json;
//     req.timeoutSeconds = 10;
//     rt.Http().Send(req, [](const http::Response& r) { ... }, this);
//
// Rules every caller can rely on:
//  - Send starts the transfer at once and returns its id; the callback never runs inside Send. Every
//    completion, failures found before anything was sent included, is delivered inside a later Poll on
//    the main thread, exactly once, unless the request is cancelled first.
//  - Cancel(id) aborts a transfer; its callback never runs. A request whose owner (a weak engine Ref) has
//    been destroyed is cancelled the same way.
//  - Headers go out in the given order, after the few that libcurl adds itself (Host, Accept). A header
//    with an empty value is sent as an empty header. curl's own "Content-Type" for bodies and its
//    "Expect: 100-continue" are left out unless the request names them.
//  - TLS peer and host verification stay on; plain http is allowed. Only http and https are spoken,
//    also on redirects, which are followed only when asked for. No proxy is taken from the environment;
//    SetProxy configures one explicitly.
//  - Main thread only, like the rest of the engine: nothing here is locked.
//  - Bodies and header values are never logged (they may carry tokens). With SetDebugLog(true) the
//    client writes one info line per request: the method and the URL without credentials or query.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Runtime;
namespace http {

using Headers = std::vector<std::pair<std::string, std::string>>;
// 0 is never a valid id.
using RequestId = std::uint64_t;

struct Request {
    std::string method = "GET"; // any token: GET, POST, PUT, DELETE, HEAD, ...
    std::string url;
    Headers headers;           // sent in this order
    std::string body;          // raw bytes; sent whenever non-empty, and always (maybe empty) for POST
    double timeoutSeconds = 0; // whole transfer, connecting included; 0 = no limit
    bool followRedirects = false;
    std::size_t maxBytes = 0; // cap on the response body; 0 = no cap
};

struct Response {
    int status = 0;              // HTTP status of the last reply; 0 when no HTTP reply arrived
    std::string body;            // raw bytes; empty after a transport error
    std::string error;           // why the transfer failed; empty when it completed (whatever the status)
    bool transportError = false; // no complete HTTP reply: connection, TLS, time-out, size cap, bad request
    bool timedOut = false;       // the time-out ended the transfer (transportError is set too)
    Headers headers;             // of the last reply, in arrival order
    double seconds = 0;          // from Send to the completion, wall-clock time

    // A complete reply with a status below 400.
    bool Ok() const { return !transportError && status > 0 && status < 400; }
    // First header of that name (case-insensitive); empty when missing.
    std::string Header(std::string_view name) const;
};

using Callback = std::function<void(const Response&)>;
// bytes: the body on success; error: empty on success, else why the download failed.
using DownloadCallback = std::function<void(const std::string& bytes, const std::string& error)>;

class Client {
  public:
    explicit Client(Runtime& rt);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts `request`; `done` runs once inside a later Poll (never when cancelled or the owner is gone).
    // An owner that is empty means the request is not tied to any object.
    RequestId Send(Request request, Callback done, Ref<Object> owner = {});

    // Fetches `url` with GET, following redirects (http/https only), the download time-out applying.
    // Anything but an http:// or https:// address fails without touching the network (delivered in the
    // next Poll). A status of 300 or above, a transport failure and a body over `maxBytes` (0 = no cap)
    // fail with an error text and no bytes.
    RequestId Download(std::string url, std::size_t maxBytes, DownloadCallback done, Ref<Object> owner = {});

    // Aborts the request without calling it back. False when the id is unknown or already delivered.
    bool Cancel(RequestId id);

    // Steps every transfer without waiting and delivers the completed ones in completion order.
    void Poll();

    // Requests sent and neither delivered nor cancelled.
    std::size_t InFlight() const;
    // Blocks until a transfer in flight completes or `maxSeconds` of wall time pass, for a program that
    // paces its own frames and must not outrun the network. Returns at once when nothing is in flight or
    // a completion already waits. Runs no callback: the next Poll delivers. True when a completion waits.
    bool WaitForCompletion(double maxSeconds);

    // An explicit proxy ("http://host:port"); empty (the default) means no proxy at all.
    void SetProxy(std::string proxy) { proxy_ = std::move(proxy); }
    // Total time-out of Download, in seconds (default 60; 0 = none).
    void SetDownloadTimeout(double seconds) { downloadTimeout_ = seconds < 0 ? 0 : seconds; }
    // One info line per request (method and URL without credentials, query or fragment).
    void SetDebugLog(bool on) { debugLog_ = on; }

    // The URL without user info, query and fragment: safe to log.
    static std::string RedactUrl(std::string_view url);

  private:
    struct Transfer;
    struct Finished {
        RequestId id = 0;
        Callback done;
        Ref<Object> owner;
        bool hasOwner = false;
        Response response;
    };

    void Fail(RequestId id, Callback done, Ref<Object> owner, std::string error);
    void DropDeadOwners();
    void CollectFinished();
    void Remove(Transfer& t);

    Runtime& rt_;
    void* multi_ = nullptr; // CURLM*, kept opaque so that users of this header need no curl headers
    std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
    std::deque<Finished> finished_;   // completed, waiting for the next Poll
    std::deque<Finished> delivering_; // being delivered by the current Poll
    RequestId nextId_ = 1;
    std::string proxy_;
    double downloadTimeout_ = 60;
    bool debugLog_ = false;
    bool polling_ = false;
};

// Routine helper: sends `request` on `client` and ends once the response is in `out` (the frame of the
// Poll that delivered it). Stopping the awaiting routine cancels the request, and `out` is left alone.
// Bind the request to a local before awaiting: g++ 12 destroys an aggregate temporary inside a
// co_await expression twice.
//     http::Response resp;
//     co_await http::Fetch(rt.Http(), req, resp);
Routine Fetch(Client& client, Request request, Response& out);

} // namespace http
} // namespace engine
