// Runs the built lanterncat-devserver program as a child process.
#include "support/ServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the devserver program with posix_spawn, reads its output through pipes and checks its
// listening line, its replies, its reaction to signals and its exit statuses. Child owns the
// process and the two read ends: the constructor spawns, ReadLine and Wait poll against a
// deadline, and the destructor kills a child that was not yet reaped. Output gathered by ReadLine
// stays in the buffer that Out returns. A test checks Started first, and calls Out and Err after
// Wait, since they take what is there without waiting for more.
extern char** environ;

using ::testing::HasSubstr;
using testing_support::ParseResponses;
using testing_support::SendRaw;

namespace {

// A running child with its standard output and error on pipes.
class Child {
  public:
    explicit Child(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 leaves close-on-exec off for descriptors 1 and 2, so the child keeps those two
        // copies while the pipe2 originals close at exec.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> store{LC_DEVSERVER_PATH};
        store.insert(store.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of store, so store must be complete before this loop and
        // stay alive until posix_spawn returns.
        for (auto& a : store) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, LC_DEVSERVER_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        // The write ends are closed in the parent by now; while it held them, a read would not
        // reach end of file after the child's exit.
        out_ = out[0];
        err_ = err[0];
    }
    ~Child() {
        if (pid_ > 0 && exit_ == kRunning) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }

    bool Started() const { return pid_ > 0; }

    // Standard output up to and including the first line end; empty when none comes in time.
    std::string ReadLine(double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // The line is copied, not removed, so Out later returns it again.
            if (auto nl = outText_.find('\n'); nl != std::string::npos) return outText_.substr(0, nl + 1);
            // Short waits of 50 ms let the deadline be checked between reads; false here means end
            // of file or a read error.
            if (!ReadSome(out_, outText_, 50)) break;
        }
        auto nl = outText_.find('\n');
        return nl == std::string::npos ? std::string() : outText_.substr(0, nl + 1);
    }

    // The exit status once the child ends (-1: killed by a signal, -2: still running after `seconds`).
    int Wait(double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // A reaped child cannot be waited for twice, so exit_ keeps the result and later calls
        // skip the loop.
        while (exit_ == kRunning && std::chrono::steady_clock::now() < end) {
            int status = 0;
            pid_t got = ::waitpid(pid_, &status, WNOHANG);
            if (got == pid_) {
                exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exit_ == kRunning ? -2 : exit_;
    }

    // Everything left on standard output / error (after the child ended).
    std::string Out() {
        while (ReadSome(out_, outText_, 0)) {
        }
        return outText_;
    }
    std::string Err() {
        while (ReadSome(err_, errText_, 0)) {
        }
        return errText_;
    }

    void Signal(int sig) { ::kill(pid_, sig); }

  private:
    // Lies outside the exit statuses 0 to 255 and the -1 that Wait stores for a signal.
    static constexpr int kRunning = -100;

    static bool ReadSome(int fd, std::string& into, int waitMs) {
        pollfd p{fd, POLLIN, 0};
        // With waitMs 0 a quiet pipe ends the drain loops of Out and Err; with a positive wait it
        // is no reason for ReadLine to stop.
        if (::poll(&p, 1, waitMs) <= 0) return waitMs > 0; // nothing yet: keep waiting if asked to
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    int exit_ = kRunning;
    std::string outText_, errText_;
};

} // namespace

TEST(DevserverProcessTest, PrintsTheListeningLineServesAndStopsOnASignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        // Port 0 lets the system choose a free port, so the number must be read from the printed
        // line.
        Child child({"--port", "0"});
        ASSERT_TRUE(child.Started());
        std::string line = child.ReadLine();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)\n"))) << line;
        int port = std::stoi(m[1]);
        ASSERT_GT(port, 0);

        // Accepting connections as soon as the line is out.
        auto ex = SendRaw(port, "GET /api/v1/nothing?x=1 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        auto responses = ParseResponses(ex.received);
        ASSERT_EQ(responses.size(), 1u) << ex.received;
        EXPECT_EQ(responses[0].status, 404);
        EXPECT_EQ(responses[0].body, R"({"code":404,"msg":"not found"})");

        child.Signal(sig);
        // 0 shows that the program handled the signal and returned; dying from it would give -1.
        EXPECT_EQ(child.Wait(), 0) << child.Err();
        EXPECT_EQ(child.Out(), line) << "the listening line is the only output";
        EXPECT_THAT(child.Err(), HasSubstr("GET /api/v1/nothing -> 404"));
        EXPECT_FALSE(SendRaw(port, "GET / HTTP/1.1\r\n\r\n").connected);
    }
}

TEST(DevserverProcessTest, SignalWhileARequestIsStalledStillExitsCleanly) {
    // A client that sends half a request keeps its connection waiting for the rest.
    Child child({});
    ASSERT_TRUE(child.Started());
    std::string line = child.ReadLine();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)\n"))) << line;
    std::thread client([port = std::stoi(m[1])] {
        // Ten body bytes are announced and three sent, which leaves the server seven short of a
        // whole request.
        SendRaw(port, "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", 0, 20);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(), 0) << child.Err();
    client.join();
}

TEST(DevserverProcessTest, ExitStatusesOfTheCommandLine) {
    // Holds a port for the last case, whose bind must then fail with status 1; wrong options give
    // 2.
    testing_support::ServerFixture taken;
    const struct {
        std::vector<std::string> args;
        int exit;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "usage: lanterncat-devserver [--port N] [--state FILE]", ""},
        {{"--bogus"}, 2, "", "lanterncat-devserver: unknown option '--bogus'"},
        {{"--port", "http"}, 2, "", "--port needs a number from 0 to 65535, got 'http'"},
        {{"--state"}, 2, "", "--state needs a value"},
        {{"--port", std::to_string(taken.Port())}, 1, "", "cannot listen on 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Child child(c.args);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(), c.exit);
        EXPECT_THAT(child.Out(), HasSubstr(c.out));
        EXPECT_THAT(child.Err(), HasSubstr(c.err));
        // HasSubstr with an empty text matches anything, so empty output needs this separate
        // check.
        if (c.exit != 0) {
            EXPECT_EQ(child.Out(), "");
        }
    }
}
