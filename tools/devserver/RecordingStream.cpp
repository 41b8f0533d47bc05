/*
 * Feeds a socket to the HTTP library through a small read buffer and records bytes as they are
 * handed over, not as they arrive. Bytes of a following request that came in the same packet
 * therefore stay buffered and land in that request's own record. BeginRequest has to run before
 * the first read of a request, or its start is lost from the record. Timed waits go through
 * WaitFor, which watches the stop flag.
 */
#include "devserver/RecordingStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace devserver {

namespace {

// Upper limit in milliseconds for one poll, and so roughly how long a stop can go unnoticed.
constexpr int kSliceMs = 20;

// For other address families `ip` becomes empty and `port` keeps its value. Ports arrive in
// network byte order, hence ntohs.
void AddressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

} // namespace

// The deadline is checked after a poll, so even zero seconds gets one look at the socket, and a
// wait can run over by about one slice. The steady clock keeps changes of the system time out of
// it.
bool RecordingStream::WaitFor(short events, double seconds) const {
    using Clock = std::chrono::steady_clock;
    auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (stopping_) return false;
        pollfd p{sock_, events, 0};
        int n = ::poll(&p, 1, kSliceMs);
        // Hang-up and error events count as ready too; the recv or send that follows reports them.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
        if (Clock::now() >= end) return false;
    }
}

bool RecordingStream::WaitReadable(double seconds) const {
    // Poll knows nothing of bytes already taken from the socket, so the buffer has to be asked
    // first.
    return bufferStart_ < bufferEnd_ || WaitFor(POLLIN, seconds);
}

bool RecordingStream::is_readable() const { return WaitReadable(readTimeout_); }

bool RecordingStream::is_writable() const { return WaitFor(POLLOUT, writeTimeout_); }

// Returns 0 when the peer has closed and -1 on a time-out, a stop or an error. It may give less
// than asked: with 10 bytes buffered, a request for 100 gets 10.
ssize_t RecordingStream::read(char* ptr, size_t size) {
    if (size == 0) return 0;
    // Refilling just when the buffer is used up lets both positions restart without moving data.
    if (bufferStart_ == bufferEnd_) {
        if (!WaitFor(POLLIN, readTimeout_)) return -1;
        ssize_t n;
        do {
            n = ::recv(sock_, buffer_, sizeof buffer_, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return n;
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(n);
    }
    std::size_t count = std::min(size, bufferEnd_ - bufferStart_);
    std::memcpy(ptr, buffer_ + bufferStart_, count);
    recorded_.append(buffer_ + bufferStart_, count);
    bufferStart_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t RecordingStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. A short
        // count is possible, and the caller has to send the rest.
        n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

void RecordingStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressOf(addr, ip, port);
}

void RecordingStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressOf(addr, ip, port);
}

// The descriptor stays open, so its number can't be reused while the connection's owner still
// holds it; closing is left to that owner.
void RecordingStream::Abort() { ::shutdown(sock_, SHUT_RDWR); }

} // namespace devserver
