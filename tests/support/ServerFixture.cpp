/*
 * Runs a local server inside the test process and offers a plain socket client to talk to it. The
 * fixture registers endpoints and settings first and starts the server last, so no request meets a
 * half-configured server. The client sends its bytes, then keeps reading and re-parsing what
 * arrived until enough responses are complete, the peer closes or time runs out.
 */
#include "support/ServerFixture.h"

#include "devserver/BuiltinEndpoints.h"
#include "devserver/StrategyEndpoints.h"
#include "devserver/Tokens.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

ServerFixture::ServerFixture(Options options) {
    // The sink can be called from the server's threads, so messages are stored under the mutex
    // that the readers use.
    server_.SetLogSink([this](const std::string& line) {
        std::lock_guard lock(messagesMutex_);
        messages_.push_back(line);
    });
    if (options.builtinEndpoints) {
        devserver::RegisterBuiltinEndpoints(server_);
        games_ = devserver::GameEndpoints::FromFile(devserver::GameEndpoints::DefaultTableFile(),
                                                    [this](const std::string& line) {
                                                        std::lock_guard lock(messagesMutex_);
                                                        messages_.push_back(line);
                                                    });
        games_->Register(server_);
        std::ifstream config(std::string(LC_SOURCE_DIR) + "/resources/QMConfig.json");
        // Parsing with exceptions off turns a missing or malformed file into a value that is not
        // an object, and the settings are then left unset.
        auto doc = nlohmann::json::parse(config, nullptr, false);
        if (doc.is_object()) {
            for (const char* key :
                 {devserver::GameEndpoints::kKeySetting, devserver::GameEndpoints::kIvSetting,
                  devserver::StrategyEndpoints::kAppTokenSetting, devserver::StrategyEndpoints::kSaltSetting})
                if (doc.contains(key)) server_.SetSetting(key, doc[key]);
            if (doc.contains("basicsConfig") && doc["basicsConfig"].contains("appKey"))
                server_.SetSetting(devserver::StrategyEndpoints::kAppKeySetting,
                                   doc["basicsConfig"]["appKey"]);
        }
    }
    if (!server_.Start(options.port, options.stateFile))
        ADD_FAILURE() << "the local reward server did not start: " << server_.LastError();
}

// Stopped while the message list and its mutex still exist, since the log sink writes to them.
ServerFixture::~ServerFixture() { server_.Stop(); }

std::string ServerFixture::IssueToken() { return devserver::Tokens::Issue(server_.States()); }

std::vector<std::string> ServerFixture::Messages() const {
    std::lock_guard lock(messagesMutex_);
    return messages_;
}

bool ServerFixture::HasMessage(std::string_view text) const {
    std::lock_guard lock(messagesMutex_);
    for (const auto& m : messages_)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

// Returns the first match when a header occurs more than once.
std::optional<std::string> RawResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (devserver::SameHeaderName(key, name)) return value;
    return std::nullopt;
}

// Cuts one response per pass off the front of the view. For a 15-character status line and
// "Content-Length: 2", the blank line is found at 34, the body starts at 38 and the next response
// at 40.
std::vector<RawResponse> ParseResponses(std::string_view bytes) {
    std::vector<RawResponse> out;
    while (!bytes.empty()) {
        std::size_t end = bytes.find("\r\n\r\n");
        if (end == std::string_view::npos) break;
        std::string_view head = bytes.substr(0, end);
        RawResponse r;
        std::size_t lineEnd = head.find("\r\n");
        std::string_view statusLine = head.substr(0, lineEnd);
        std::size_t sp = statusLine.find(' ');
        if (sp == std::string_view::npos) break;
        // Takes the three characters after the first space: "HTTP/1.1 200 OK" gives 200.
        r.status = std::atoi(std::string(statusLine.substr(sp + 1, 3)).c_str());
        std::size_t length = 0;
        // lineEnd stands on the line break before the next header; without headers it is npos and
        // the loop is skipped.
        while (lineEnd != std::string_view::npos) {
            std::size_t next = head.find("\r\n", lineEnd + 2);
            std::string_view line = head.substr(
                lineEnd + 2, next == std::string_view::npos ? std::string_view::npos : next - lineEnd - 2);
            lineEnd = next;
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            r.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
            if (devserver::SameHeaderName(line.substr(0, colon), "Content-Length"))
                length = static_cast<std::size_t>(std::stoul(std::string(value)));
        }
        // Interim responses (100 Continue) carry no body.
        std::size_t bodyStart = end + 4;
        // The body has not fully arrived; what was parsed so far is returned and the caller can
        // retry with more bytes.
        if (bytes.size() < bodyStart + length) break;
        r.body = std::string(bytes.substr(bodyStart, length));
        bytes.remove_prefix(bodyStart + length);
        // An interim response is still removed from the input, so that the final one behind it is
        // parsed.
        if (r.status >= 200) out.push_back(std::move(r));
    }
    return out;
}

// A failed connection returns with connected false. Otherwise the result holds whatever arrived,
// even if the wait timed out.
RawExchange SendRaw(int port, std::string_view bytes, std::size_t expectedResponses, double timeoutSeconds) {
    RawExchange ex;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return ex;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return ex;
    }
    ex.connected = true;
    for (std::size_t sent = 0; sent < bytes.size();) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error result instead of a signal that would end the test program.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A failed send does not end the exchange: the server may have answered before it stopped
        // reading.
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (expectedResponses > 0 && ParseResponses(ex.received).size() >= expectedResponses) break;
        // Recomputed in each round, so slow single reads cannot stretch the total time-out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        // On a time-out closedByServer stays false, which lets a test tell a connection kept open
        // from a closed one.
        if (ready <= 0) break;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means an orderly close; a receive error such as a reset is counted as closed too.
        if (n <= 0) {
            ex.closedByServer = true;
            break;
        }
        ex.received.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ex;
}

} // namespace testing_support
