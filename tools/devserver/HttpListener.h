#pragma once
// The HTTP side of the server: cpp-httplib's server with its connection loop replaced, so that every
// request is read through a RecordingStream and the handler sees the request's raw bytes along with the
// library's parsed form. Every method and path goes to the one handler.
#include "devserver/RecordingStream.h"

#include <httplib.h>

#include <atomic>
#include <functional>

namespace devserver {

class HttpListener : public httplib::Server {
  public:
    using RequestHandler = std::function<void(const httplib::Request& request, httplib::Response& response,
                                              RecordingStream& raw)>;

    // `stopping` ends idle connections and pending reads at once when it turns true.
    HttpListener(const std::atomic<bool>& stopping, RequestHandler handler);

    // Raises the bound socket's accept backlog to the system's maximum (the library asks for 5, which
    // makes a burst of connections wait for SYN retries). Call after binding.
    void WidenBacklog();

  private:
    bool process_and_close_socket(socket_t sock) override;
    void Dispatch(const httplib::Request& request, httplib::Response& response);

    const std::atomic<bool>& stopping_;
    RequestHandler handler_;
};

} // namespace devserver
