#pragma once
// Reads lines from a file descriptor (standard input) on a thread of its own, so the frame loop keeps
// running while nobody types. The main thread takes finished lines with TryPop.
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace host {

class ConsoleReader {
  public:
    // Starts reading `fd` at once. The descriptor is not closed.
    explicit ConsoleReader(int fd);
    ~ConsoleReader();
    ConsoleReader(const ConsoleReader&) = delete;
    ConsoleReader& operator=(const ConsoleReader&) = delete;

    // The next complete line (without its line break), if one is waiting.
    std::optional<std::string> TryPop();
    // True when the input has ended (or failed) and every line has been taken.
    bool AtEnd();

  private:
    void Read();

    int fd_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace host
