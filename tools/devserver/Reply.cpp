/*
 * Lets threads wait on a latch until it is released or the server stops, and builds JSON replies.
 * A release is permanent, so later waits return at once. Wake must come after `stopping` is set,
 * or waiters just go back to sleep.
 */
#include "devserver/Reply.h"

namespace devserver {

void ReplyLatch::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

bool ReplyLatch::Released() const {
    std::lock_guard lock(mutex_);
    return released_;
}

bool ReplyLatch::Wait(const std::atomic<bool>& stopping) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return released_ || stopping.load(); });
    // False means the stop flag ended the wait.
    return released_;
}

void ReplyLatch::Wake() {
    // Taking the lock orders the wake after a waiter's check of `stopping`.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

Reply Reply::Json(const nlohmann::json& body, int status) {
    Reply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    // Invalid UTF-8 is replaced, where the default handler would throw.
    r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
}

Reply Reply::Error(int status, int code, const std::string& msg) {
    nlohmann::json body = nlohmann::json::object();
    body["code"] = code;
    body["msg"] = msg;
    return Json(body, status);
}

} // namespace devserver
