#include "devserver/HttpListener.h"

#include "devserver/ConnectionThreads.h"

#include <sys/socket.h>
#include <unistd.h>

namespace devserver {

namespace {
// The stream of the connection the current thread serves; handlers run on that thread.
thread_local RecordingStream* tCurrentStream = nullptr;

} // namespace

HttpListener::HttpListener(const std::atomic<bool>& stopping, RequestHandler handler)
    : stopping_(stopping), handler_(std::move(handler)) {
    new_task_queue = [] { return new ConnectionThreads(); };
    set_keep_alive_max_count(100);
    set_keep_alive_timeout(5);
    // Replies go out in several writes; without this, Nagle's algorithm and the peer's delayed ACK hold
    // each reply back by about 40 ms.
    set_tcp_nodelay(true);
    // SO_REUSEADDR only: a restart may take its port back from connections in TIME_WAIT, but a port in use
    // by a live listener must stay refused (the library's default, SO_REUSEPORT, would share it).
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
    const std::string any = ".*";
    Get(any, dispatch);
    Post(any, dispatch);
    Put(any, dispatch);
    Patch(any, dispatch);
    Delete(any, dispatch);
    Options(any, dispatch);
}

void HttpListener::WidenBacklog() {
    socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

void HttpListener::Dispatch(const httplib::Request& request, httplib::Response& response) {
    if (tCurrentStream) handler_(request, response, *tCurrentStream);
}

bool HttpListener::process_and_close_socket(socket_t sock) {
    RecordingStream stream(sock, stopping_);
    tCurrentStream = &stream;
    bool ok = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && !stopping_; --left) {
        if (!stream.WaitReadable(static_cast<double>(keep_alive_timeout_sec_))) break;
        stream.BeginRequest();
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed) break;
    }
    tCurrentStream = nullptr;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace devserver
