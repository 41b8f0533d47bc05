// Runs the built lanterncat program as a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each test starts the real executable with posix_spawn and judges it by exit status, standard
// output and standard error. The fixture gives every test a fresh temporary directory for scripts,
// save data and captured streams. Run covers the whole cycle: it redirects the three standard
// streams to files, waits for the child and reads its output back. The signal test calls Spawn
// directly, because it has to act while the child is still running. environ is declared here so
// that Spawn can pass the parent's environment on.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct RunResult {
    // Also stays -1 when the child could not be started; both strings are empty then.
    int exitCode = -1; // -1: killed by a signal
    std::string out;
    std::string err;
};

class LanterncatProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable buffer, and
        // pattern holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "lanterncat-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error_code overload does not throw on a file system error, so a failed clean-up
        // cannot fail a test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A name may contain a folder, as in "data/prefs.sqlite", but that folder must exist already:
    // ofstream creates none.
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        // The temporary stream closes at the end of this statement, so the text is on file before
        // a child opens it.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Arguments every run gets unless a test leaves them out: a private data folder and the resources.
    std::vector<std::string> Common() const {
        return {"--data", (dir / "data").string(), "--resources", LC_SOURCE_DIR "/resources"};
    }
    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Blocks until the child exits, with no timeout, so the arguments or the end of the input must
    // make the program stop. Entries of extraEnv have the form NAME=value.
    RunResult Run(const std::vector<std::string>& args, const std::string& input = "",
                  const std::vector<std::string>& extraEnv = {}) {
        fs::path in = Write("stdin.txt", input), out = dir / "stdout.txt", err = dir / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Files rather than pipes: the child can write any amount without stalling while the
        // parent sits in waitpid. The input file has to be written before the spawn, since it is
        // opened without O_CREAT.
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = Spawn(args, extraEnv, &actions);
        posix_spawn_file_actions_destroy(&actions);
        RunResult r;
        if (pid <= 0) return r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS means something only after a normal exit, hence the WIFEXITED check first.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    // Returns the child's pid, or -1 if it did not start. The caller must wait for the pid and
    // still owns the file actions.
    static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                       posix_spawn_file_actions_t* actions) {
        std::vector<std::string> argStore{LC_LANTERNCAT_PATH};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // Pointers are taken only once argStore is complete; a later insert could move the strings
        // and leave them dangling. The same order holds for envStore below.
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
        envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno, so any non-zero result
        // means there is no child.
        if (posix_spawn(&pid, LC_LANTERNCAT_PATH, actions, nullptr, argv.data(), envp.data()) != 0) return -1;
        return pid;
    }

    fs::path dir;
};

TEST_F(LanterncatProcessTest, FailingExpectExitsOneAndNamesItsLine) {
    fs::path script = Write("fail.txt", "# the start scene's root canvas and its pool parent\n"
                                        "expect Canvas exists\n"
                                        "\n"
                                        "expect Canvas/UIRoot/Pool inactive\n"
                                        "expect Canvas/UIRoot/Pool active\n"
                                        "expect Canvas exists\n");
    RunResult r = Run(Join(Common(), {"--fast", "--script", script.string()}));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("line 4: expect Canvas/UIRoot/Pool inactive\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FAIL line 5: 'Canvas/UIRoot/Pool' is inactive, expected active\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("line 6:"), std::string::npos) << "nothing runs after the failure\n" << r.out;
    EXPECT_EQ(r.out.find("script ok"), std::string::npos) << r.out;
}

TEST_F(LanterncatProcessTest, SyntaxErrorFailsBeforeTheFirstStep) {
    fs::path script = Write("bad.txt", "tap Button\nwait soon\n");
    RunResult r = Run(Join(Common(), {"--fast", "--script", script.string()}));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // rfind with position 0 matches only at the very start, so this also shows that "tap Button"
    // was not echoed first.
    EXPECT_EQ(r.out.rfind("FAIL line 2: wait: SECONDS must be a non-negative number, got 'soon'", 0), 0u)
        << r.out;
}

TEST_F(LanterncatProcessTest, PassingScriptExitsZeroAndCreatesTheDataFolder) {
    fs::path script =
        Write("ok.txt", "wait 0.5\nexpect Canvas/UIRoot exists\nexpect \"Main Camera\" exists\n");
    std::vector<std::string> args{"--resources", LC_SOURCE_DIR "/resources", "--fast", "--script",
                                  script.string()};
    // No --data: the folder comes from XDG_DATA_HOME and is created.
    RunResult r = Run(args, "", {"XDG_DATA_HOME=" + (dir / "xdg").string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("script ok: 3 steps\n"), std::string::npos) << r.out;
    // Neither "xdg" nor the folder inside it exists beforehand, so the program has to create both
    // levels.
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "lanterncat"));
}

TEST_F(LanterncatProcessTest, BadOptionsExitTwo) {
    // Serves as a readable script and, in the last case, as a regular file standing where the data
    // folder should go.
    fs::path script = Write("s.txt", "wait 1\n");
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--seconds"}, "option --seconds needs a value"},
        {{"--seconds", "soon"}, "'soon' is not a positive number of seconds"},
        {{"--seed", "x"}, "'x' is not a non-negative whole number"},
        {{"--script", script.string(), "--console"}, "--script and --console cannot be used together"},
        {Join(Common(), {"--script", (dir / "missing.txt").string()}), "cannot read script"},
        {Join(Common(), {"--script", dir.string()}), "cannot read script"},
        {{"--data", (dir / "d").string(), "--resources", (dir / "no-resources").string()}, "does not exist"},
        {{"--data", script.string()}, "cannot create data folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        RunResult r = Run(c.args);
        // Status 2 sets an unusable command line apart from a script that failed, which gives 1.
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

TEST_F(LanterncatProcessTest, HelpListsTheOptions) {
    RunResult r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--seconds N"), std::string::npos) << r.out;
}

TEST_F(LanterncatProcessTest, SecondsEndsTheRunWithZero) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"--fast", "--seconds", "0.5"}, "stopped: time limit reached after 0.5"},
        // The real clock, briefly.
        {{"--seconds", "0.2"}, "stopped: time limit reached"},
        {{"--fast", "--seconds", "1", "--script",
          Write("long.txt", "expect Canvas exists\nwait 100\nback\n").string()},
         "stopped at line 2: time limit reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        RunResult r = Run(Join(Common(), c.args));
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("line 3:"), std::string::npos) << r.out;
    }
}

TEST_F(LanterncatProcessTest, ConsoleGoesOnAfterAFailureAndEndsWithTheInput) {
    RunResult r = Run(Join(Common(), {"--fast", "--console"}), "expect Nobody exists\n"
                                                               "expect Canvas exists\n"
                                                               "\n"
                                                               "expect Canvas/UIRoot/MainLayer active\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("> ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("FAIL line 1: no object at 'Nobody'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 2: expect Canvas exists\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 4: expect Canvas/UIRoot/MainLayer active\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAIL line 4"), std::string::npos) << r.out;
}

TEST_F(LanterncatProcessTest, TheCommandLineDecidesWhatIsLogged) {
    // The SDK sets its own filter at login and the game switches the log off: neither wins over the
    // command line.
    RunResult held = Run(Join(Common(), {"--fast", "--seconds", "2", "--keep-log", "--log-level", "error"}));
    EXPECT_EQ(held.exitCode, 0) << held.err;
    EXPECT_EQ(held.err.find("[info]"), std::string::npos) << held.err;

    RunResult kept = Run(Join(Common(), {"--fast", "--seconds", "2", "--keep-log"}));
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_NE(kept.err.find("[info] reward server: devserver: POST /api/v1/login/visitor -> 200"),
              std::string::npos)
        << "the log stays on after the game wakes\n"
        << kept.err;

    // The run above shows that two seconds are enough to reach the login, which gives the missing
    // line here its meaning.
    RunResult quiet = Run(Join(Common(), {"--fast", "--seconds", "2"}));
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("login/visitor"), std::string::npos) << quiet.err;
}

TEST_F(LanterncatProcessTest, DamagedSavesAndPreferencesAreReportedWhateverTheLogSwitch) {
    for (bool keepLog : {false, true}) {
        SCOPED_TRACE(keepLog ? "--keep-log" : "log switched off by the game");
        // Both passes share one fixture directory. Without this, the .corrupt file left by the
        // first pass would satisfy the exists check in the second.
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        Write("data/PlayerData.dat", "not a save");
        // Nothing but one letter, so the header that every SQLite database begins with is missing.
        Write("data/prefs.sqlite", std::string(4096, 'x'));
        std::vector<std::string> args = Join(Common(), {"--fast", "--seconds", "0.5"});
        if (keepLog) args.push_back("--keep-log");
        RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir / "data" / "PlayerData.dat.corrupt"));
        for (const char* said : {"PlayerData.dat cannot be read", "moved aside as prefs.sqlite.corrupt"}) {
            auto at = r.err.find(said);
            EXPECT_NE(at, std::string::npos) << said << "\n" << r.err;
            // First and last match being the same means one occurrence. Both are npos when the
            // text is absent, so the check above is needed as well.
            EXPECT_EQ(at, r.err.rfind(said)) << "said once: " << said;
        }
    }
}

TEST_F(LanterncatProcessTest, TerminationSignalEndsCleanly) {
    // A pipe, not a file as in Run, because the log must be read while the child is alive.
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    // No --seconds or --script is given, so the run is meant to last until the signal.
    pid_t pid = Spawn(Common(), {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    ASSERT_GT(pid, 0);

    // The start-up log line comes after the signal handlers are in place.
    std::string err;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (err.find("random seed") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{errPipe[0], POLLIN, 0};
        // The 100 ms timeout brings the loop back to its deadline check; a bare read could block
        // for as long as the child stays silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        ssize_t n = ::read(errPipe[0], buf, sizeof buf);
        // Zero means the child's end is closed. That can only show because the parent closed its
        // own write end after spawning.
        if (n <= 0) break;
        // The awaited text may be split between two reads, so the search runs over everything
        // collected so far.
        err.append(buf, static_cast<std::size_t>(n));
    }
    // EXPECT rather than ASSERT, so that a failure here still goes on to kill and reap the child.
    EXPECT_NE(err.find("random seed"), std::string::npos) << err;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(errPipe[0]);
    // An unhandled SIGTERM would kill the process and make WIFEXITED false, so a normal exit shows
    // that the program handled the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
