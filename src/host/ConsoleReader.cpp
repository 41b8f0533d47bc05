/*
 * Splits bytes from a descriptor into lines on a background thread and queues them for the caller.
 * The queue and the end flag are shared under one mutex; unfinished text stays local to the
 * reading thread.
 */
#include "host/ConsoleReader.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace host {

ConsoleReader::ConsoleReader(int fd) : fd_(fd) {
    // Started in the body, when every member the thread uses has been constructed.
    thread_ = std::thread([this] { Read(); });
}

ConsoleReader::~ConsoleReader() {
    // The thread sees this within about one 50 ms poll; it must be joined before the members it
    // uses go away.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::optional<std::string> ConsoleReader::TryPop() {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

bool ConsoleReader::AtEnd() {
    std::lock_guard lock(mutex_);
    return ended_ && lines_.empty();
}

void ConsoleReader::Read() {
    std::string pending;
    auto finish = [&] {
        std::lock_guard lock(mutex_);
        // Keeps a last line without a line break, queued under the same lock as the end flag so
        // AtEnd cannot report the end before it.
        if (!pending.empty()) lines_.push_back(std::move(pending));
        ended_ = true;
    };
    char buf[4096];
    while (!stop_) {
        // Poll with a short time-out so the destructor can stop the thread while no input comes.
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, 50);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        if (n == 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::lock_guard lock(mutex_);
        std::size_t start = 0;
        for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = pending.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(std::move(line));
        }
        // After "a\nb\nc", "a" and "b" are queued and "c" waits here for the next read.
        pending.erase(0, start);
    }
    finish();
}

} // namespace host
