#pragma once
// A started local reward server on an ephemeral 127.0.0.1 port, for tests: a member of a test fixture
// or a local of a test. The built-in endpoint table is registered unless asked otherwise; the server's
// log lines are collected (Messages) instead of going to standard error. A server that cannot start
// fails the current test.
//
// Also here: a raw socket client (SendRaw) for tests that must control every byte of a request, such as
// header order, empty header values or several requests on one connection.
#include "devserver/GameEndpoints.h"
#include "devserver/RecordedRequest.h"
#include "devserver/Reply.h"
#include "devserver/Server.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ServerFixture {
  public:
    struct Options {
        bool builtinEndpoints = true;
        std::filesystem::path stateFile; // empty: state in memory only
        int port = 0;                    // 0: an ephemeral port
    };

    // Without the built-in endpoints (a test adds its own), optionally with a state file.
    static Options Bare(std::filesystem::path stateFile = {}) {
        Options o;
        o.builtinEndpoints = false;
        o.stateFile = std::move(stateFile);
        return o;
    }

    ServerFixture() : ServerFixture(Options{}) {}
    explicit ServerFixture(Options options);
    ~ServerFixture();
    ServerFixture(const ServerFixture&) = delete;
    ServerFixture& operator=(const ServerFixture&) = delete;

    devserver::Server& server() { return server_; }
    int Port() const { return server_.Port(); }
    std::string BaseUrl() const { return server_.BaseUrl(); }

    std::vector<devserver::RecordedRequest> Requests() const { return server_.Requests(); }
    void ClearRequests() { server_.ClearRequests(); }
    // Waits (real time) until n requests are logged; false on time-out.
    bool WaitForRequests(std::size_t n, double timeoutSeconds = 5) const {
        return server_.WaitForRequests(n, timeoutSeconds);
    }
    void QueueReply(const std::string& path, devserver::Reply reply) {
        server_.QueueReply(path, std::move(reply));
    }

    // A login token the server knows from now on (as the account login would issue one).
    std::string IssueToken();
    // The game-reward endpoints of a fixture with the built-in table (null for a bare one): a copy the
    // fixture holds, so that tests can read the plain texts it deciphered. The game cipher settings and
    // the strategy server's app key, token and salt are then those of resources/QMConfig.json, as the
    // host sets them.
    std::shared_ptr<devserver::GameEndpoints> Games() const { return games_; }

    // The server's log lines so far; true when one contains `text`.
    std::vector<std::string> Messages() const;
    bool HasMessage(std::string_view text) const;

  private:
    mutable std::mutex messagesMutex_;
    std::vector<std::string> messages_;
    devserver::Server server_;
    std::shared_ptr<devserver::GameEndpoints> games_;
};

// One response as parsed from raw bytes.
struct RawResponse {
    int status = 0;
    devserver::HeaderList headers;
    std::string body;
    std::optional<std::string> Header(std::string_view name) const;
};

struct RawExchange {
    bool connected = false;
    std::string received;        // every byte the server sent
    bool closedByServer = false; // the server closed the connection (else the time-out ended the read)
};

// Connects to 127.0.0.1:port, writes `bytes` exactly as given, then reads until the server closes the
// connection, `expectedResponses` complete responses have arrived (0: wait for the close) or
// `timeoutSeconds` pass.
RawExchange SendRaw(int port, std::string_view bytes, std::size_t expectedResponses = 0,
                    double timeoutSeconds = 5);
// Splits bytes received from a server into responses framed by Content-Length; a trailing incomplete
// response is left out.
std::vector<RawResponse> ParseResponses(std::string_view bytes);

} // namespace testing_support
