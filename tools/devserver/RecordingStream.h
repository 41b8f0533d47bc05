#pragma once
// The connection stream the HTTP library reads requests from: a plain socket with its own read buffer
// that also keeps a copy of every byte handed to the library since BeginRequest. The library reads the
// request line and headers a byte at a time and the body by its exact length, so that copy is exactly
// the current request as it came over the wire, which the server needs for the raw target and the
// header order (the library keeps headers sorted and drops empty ones).
//
// Waiting for data is done in short slices so that a stopping server never waits out a read time-out.
#include <httplib.h>

#include <atomic>
#include <string>

namespace devserver {

class RecordingStream : public httplib::Stream {
  public:
    RecordingStream(int sock, const std::atomic<bool>& stopping, double readTimeoutSeconds = 5,
                    double writeTimeoutSeconds = 5)
        : sock_(sock), stopping_(stopping), readTimeout_(readTimeoutSeconds),
          writeTimeout_(writeTimeoutSeconds) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

    // True once data is buffered or arrives (or the peer closed) within `seconds`; false on time-out or
    // when the server is stopping.
    bool WaitReadable(double seconds) const;
    // Starts a new copy: the next request's bytes.
    void BeginRequest() { recorded_.clear(); }
    const std::string& Recorded() const { return recorded_; }
    // Shuts the connection down in both directions: the peer sees it closed without a reply.
    void Abort();

  private:
    bool WaitFor(short events, double seconds) const;

    int sock_;
    const std::atomic<bool>& stopping_;
    double readTimeout_;
    double writeTimeout_;
    char buffer_[4096];
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
    std::string recorded_;
};

} // namespace devserver
