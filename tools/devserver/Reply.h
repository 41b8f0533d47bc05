#pragma once
// What the server answers to one request: status, headers (in this order), body, an optional delay
// before the answer is sent (a stalled server, for time-out tests) and an optional latch that holds the
// answer until a test releases it (to decide in which order answers arrive without timing them). The
// HTTP library adds the framing headers (Content-Length, Connection, Keep-Alive) and, for a body without
// a Content-Type, "text/plain".
#include "devserver/RecordedRequest.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace devserver {

// Holds every reply that carries it until Release; a reply to a request that comes after the release
// goes at once. Stopping the server ends a held connection without an answer. Thread-safe.
class ReplyLatch {
  public:
    void Release();
    bool Released() const;

    // For the server: waits until released or, after a Wake, until `stopping` holds; true when released.
    bool Wait(const std::atomic<bool>& stopping);
    void Wake();

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

struct Reply {
    int status = 200;
    HeaderList headers;
    std::string body;
    double delaySeconds = 0;
    // Null: not held. Copies of the reply share the latch; the delay counts from its release. (The
    // initializer lets brace lists that end before it compile without a missing-initializer warning.)
    std::shared_ptr<ReplyLatch> latch = nullptr;

    // A JSON reply: the compact dump of `body` with "Content-Type: application/json".
    static Reply Json(const nlohmann::json& body, int status = 200);
    // {"code": code, "msg": msg} with that HTTP status.
    static Reply Error(int status, int code, const std::string& msg);
};

} // namespace devserver
