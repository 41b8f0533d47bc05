/*
 * Boots the runtime, a reward server and the simulated Java side from the parsed options, then
 * runs frames, a script or a console and returns an exit code. RunMain parses the arguments,
 * installs the signal handlers and passes their stop flag to Host. Host::Run then works in a fixed
 * order: inputs and folders are checked before the runtime exists, the SDK's server addresses are
 * set before the start scene loads, and the steps are registered before the runner is used. Its
 * local objects refer to earlier ones, so their declaration order is also what keeps those
 * references valid.
 */
#include "host/Host.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/io/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "host/AppSteps.h"
#include "host/ConsoleReader.h"
#include "host/FrameClock.h"
#include "host/GameSteps.h"
#include "host/HostLoop.h"
#include "host/HostScene.h"
#include "host/RunClock.h"
#include "host/ScriptContext.h"
#include "host/ScriptRunner.h"
#include "host/ServerSteps.h"
#include "host/StepTable.h"
#include "host/java_sim/JavaSimSteps.h"
#include "host/java_sim/SimulatedJavaSide.h"
#include "sdk/config/QMConfig.h"

#include "devserver/BuiltinEndpoints.h"
#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"
#include "devserver/SettingsFile.h"
#include "devserver/StrategyEndpoints.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

// Global because a signal handler receives no context pointer. Run's loop polls it through the
// pointer given to Host.
std::atomic<bool> gStopRequested{false};

extern "C" void OnStopSignal(int) { gStopRequested.store(true); }

void InstallStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocking call returns so the loop sees the request
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

std::filesystem::path DefaultResources() {
    // A resources folder in the working directory wins; otherwise the one of the source tree this was
    // built from.
    std::error_code ec;
    // With an error_code, a failed lookup counts as "not a folder" instead of throwing, and the
    // fallback below applies.
    if (std::filesystem::is_directory("resources", ec)) return std::filesystem::absolute("resources", ec);
#ifdef LC_DEFAULT_RESOURCES_DIR
    return LC_DEFAULT_RESOURCES_DIR;
#else
    return "resources";
#endif
}

// A JSON settings file of the resource folder; an empty object when it is missing or malformed.
nlohmann::json ReadJsonResource(engine::Runtime& rt, const char* path) {
    if (!rt.GetResources().Exists(path)) return nlohmann::json::object();
    auto text = rt.GetResources().ReadText(path);
    if (!text) return nlohmann::json::object();
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value. A missing or unreadable file gives the empty object silently; wrong content is also
    // logged.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Error(std::string("lanterncat: ") + path + " is not a JSON object; using defaults");
        return nlohmann::json::object();
    }
    return j;
}

// The JSON object in `path`; false with the reason when the file cannot be read or holds something else.
bool ReadJsonObjectFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path.string() + " cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // `out` is overwritten even when the text is not valid, so a caller must not use it after a
    // false result.
    out = nlohmann::json::parse(text.str(), nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = path.string() + " is not a JSON object";
        return false;
    }
    return true;
}

} // namespace

// The streams and the stop flag are kept as pointers, so they have to outlive the Host.
Host::Host(HostOptions options, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop)
    : options_(std::move(options)), out_(&out), err_(&err), stop_(stop) {}

int Host::Run() {
    std::ostream& out = *out_;
    std::ostream& err = *err_;

    // The whole script is read before anything is created, so a wrong path ends the run without
    // leaving a data folder behind.
    std::string script;
    if (options_.script) {
        std::error_code ec;
        const char* problem = nullptr;
        std::ifstream in;
        // The first failing test names the problem. The regular-file test comes before the open
        // because opening a directory as a stream can succeed on Linux and fail only when it is
        // read.
        if (!std::filesystem::exists(*options_.script, ec))
            problem = "no such file";
        else if (!std::filesystem::is_regular_file(*options_.script, ec))
            problem = "not a regular file";
        else if (in.open(*options_.script, std::ios::binary); !in.is_open())
            problem = "cannot open it";
        std::ostringstream text;
        if (!problem && !(text << in.rdbuf())) problem = "cannot read it";
        if (!problem && in.bad()) problem = "read error";
        if (problem) {
            err << "lanterncat: cannot read script " << options_.script->string() << ": " << problem << "\n";
            return kExitUsage;
        }
        script = text.str();
    }
    std::error_code ec;
    // An existing folder is not an error here; the check that follows confirms that the path
    // really is a folder.
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options_.dataDir, ec)) {
        err << "lanterncat: cannot create data folder " << options_.dataDir.string() << ": "
            << (ec ? ec.message() : "not a directory") << "\n";
        return kExitUsage;
    }
    if (!std::filesystem::is_directory(options_.resourcesDir, ec)) {
        err << "lanterncat: resource folder " << options_.resourcesDir.string() << " does not exist\n";
        return kExitUsage;
    }

    // The command line wins over the SDK's filter and the game's switch-off, from the first frame on. A
    // run inside a longer process (tests) gives the caller its log back.
    struct LogRestore {
        // Saves the caller's log state for the destructor, which first releases the holds and then
        // puts these values back. It also runs on the early error returns below. Being declared
        // before the runtime, it is destroyed after it, so the run's log settings still apply
        // while the runtime shuts down.
        bool on = engine::Log::Enabled();
        engine::LogType filter = engine::Log::Filter();
        ~LogRestore() {
            engine::Log::ReleaseFilter();
            engine::Log::ReleaseEnabled();
            engine::Log::SetEnabled(on);
            engine::Log::SetFilter(filter);
        }
    } restoreLog;
    if (options_.logLevel)
        engine::Log::HoldFilter(*options_.logLevel);
    else
        engine::Log::SetFilter(engine::LogType::Info);
    if (options_.keepLog) engine::Log::HoldEnabled(true);
    // Without a given seed the system clock supplies one. The value is logged below, so the same
    // random sequence can be asked for again through the seed option.
    std::uint64_t seed = options_.seed.value_or(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    engine::Random::Seed(seed);

    engine::RuntimeOptions runtimeOptions;
    runtimeOptions.dataFolder = options_.dataDir;
    engine::Runtime runtime(runtimeOptions);
    RunClock runClock(runtime, options_.fast);
    runtime.GetResources().SetRoot(options_.resourcesDir);
    engine::Log::Info("lanterncat: random seed " + std::to_string(seed) + ", data folder " +
                      options_.dataDir.string());
    runtime.App().LoadSettings(ReadJsonResource(runtime, "app.json"));

    // The reward server: the one given, or the local one on a free loopback port.
    devserver::Server localServer;
    // The local server object exists either way, but it is configured and started only when no
    // server was given.
    if (options_.server) {
        serverBaseUrl_ = *options_.server;
    } else {
        localServer.SetLogSink([](const std::string& line) { engine::Log::Info("reward server: " + line); });
        devserver::RegisterBuiltinEndpoints(localServer);
        // The local server shares the game cipher's development key and IV, and the strategy server's
        // app key, token and salt, with the SDK's settings.
        if (auto config = QM::QMConfig::Instance()) {
            localServer.SetSetting(devserver::GameEndpoints::kKeySetting, config->PPPPP);
            localServer.SetSetting(devserver::GameEndpoints::kIvSetting, config->VVVVV);
            localServer.SetSetting(devserver::StrategyEndpoints::kAppKeySetting, config->basicsConfig.appKey);
            localServer.SetSetting(devserver::StrategyEndpoints::kAppTokenSetting, config->appToken);
            localServer.SetSetting(devserver::StrategyEndpoints::kSaltSetting, config->strategySalt);
        }
        // Applied after the SDK's values, so a setting that the file also names is set last from
        // the file. A bad file ends the run before the server starts.
        if (options_.serverSettings) {
            std::string error;
            if (!devserver::SettingsFile::Apply(*options_.serverSettings, localServer, error)) {
                err << "lanterncat: --server-settings: " << error << "\n";
                return kExitUsage;
            }
        }
        // Its "now" is the program's clock, so that days, deadlines and login stamps agree with the game's.
        localServer.Clock().SetSource([&runClock] { return runClock.Now(); });
        // Port 0 lets the system choose a free port, so the base address is read only after Start
        // has succeeded. The state file sits in the data folder, next to the game's own data.
        if (!localServer.Start(0, options_.dataDir / "devserver_state.json")) {
            err << "lanterncat: the local reward server could not start: " << localServer.LastError() << "\n";
            return kExitUsage;
        }
        serverBaseUrl_ = localServer.BaseUrl();
    }
    engine::Log::Info("lanterncat: reward server " + serverBaseUrl_);
    // Every SDK client talks to that server.
    QM::QMConfig::OverrideServerUrls(serverBaseUrl_);

    // The program behaves as on Android: the simulated Java side is attached from the start.
    java_sim::RegisterSteps();
    RegisterAppSteps();
    RegisterServerSteps();
    RegisterGameSteps();
    ResetGameSteps();
    nlohmann::json javaSettings;
    // A settings file named by the user has to be a readable JSON object or the run stops with
    // kExitUsage. The resource file is optional and falls back to an empty object.
    if (options_.javaSettings) {
        std::string error;
        if (!ReadJsonObjectFile(*options_.javaSettings, javaSettings, error)) {
            err << "lanterncat: --java-settings: " << error << "\n";
            return kExitUsage;
        }
    } else {
        javaSettings = ReadJsonResource(runtime, "javasim.json");
    }
    java_sim::AttachTo(runtime, javaSettings);

    RegisterHostComponents();
    if (!LoadStartScene(runtime)) {
        err << "lanterncat: the start scene could not be loaded from " << options_.resourcesDir.string()
            << "\n";
        return kExitUsage;
    }

    FrameClock clock(options_.fast);
    // The loop takes its start time here, after the scene has loaded, so the seconds limit counts
    // from this point. It keeps pointers to the runtime and the clock, which both outlive it.
    HostLoop loop(runtime, clock, options_.seconds, stop_);
    ScriptContext context(loop, out);
    // The context learns of the local server only when that server is the one in use.
    if (!options_.server) context.SetLocalServer(&localServer);
    ScriptRunner runner(StepTable::Global(), context);

    auto reportEnd = [&] {
        out << "stopped: " << loop.EndReason() << " after " << loop.Elapsed() << " s" << std::endl;
    };

    if (options_.script) {
        // The script branch returns in each case, so a script takes precedence over the console
        // when both are set. A time limit or stop request that ends it early still counts as
        // success; a failed step gives exit code 1.
        switch (runner.RunScript(script)) {
        case ScriptRunner::Status::Ok:
            return kExitOk;
        case ScriptRunner::Status::Failed:
            return kExitStepFailed;
        case ScriptRunner::Status::Ended:
            return kExitOk;
        }
        return kExitOk;
    }

    if (options_.console) {
        ConsoleReader reader(STDIN_FILENO);
        int lineNumber = 0;
        out << "> " << std::flush;
        while (true) {
            // A waiting line is run before the end of input is tested, and `continue` looks for
            // the next one at once. When none is waiting, one frame is run so that the game keeps
            // moving while the user types.
            if (auto line = reader.TryPop()) {
                // Only Ended leaves the console; after a failed line the prompt returns and the
                // session goes on. Line numbers start at 1.
                if (runner.RunLine(*line, ++lineNumber) == ScriptRunner::Status::Ended) return kExitOk;
                out << "> " << std::flush;
                continue;
            }
            if (reader.AtEnd()) {
                out << std::endl;
                return kExitOk;
            }
            if (!loop.Frame()) {
                out << std::endl;
                reportEnd();
                return kExitOk;
            }
        }
    }

    // The work happens in the condition. Without a seconds limit this runs until a stop is
    // requested.
    while (loop.Frame()) {
    }
    reportEnd();
    return kExitOk;
}

int RunMain(int argc, char** argv) {
    // Skips the program name: argc 3 gives two arguments. With argc 0 the range is empty instead
    // of starting past its end.
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    OptionsResult parsed = ParseHostOptions(args, ProcessEnvironment(), DefaultResources());
    if (!parsed.Ok()) {
        std::cerr << "lanterncat: " << parsed.error << "\nTry 'lanterncat --help'.\n";
        return kExitUsage;
    }
    if (parsed.options.help) {
        std::cout << HostUsage();
        return kExitOk;
    }
    // From here on SIGINT and SIGTERM just set the flag, and the loop notices it before its next
    // frame, so Run returns normally and its objects are destroyed.
    InstallStopHandlers();
    Host host(std::move(parsed.options), std::cout, std::cerr, &gStopRequested);
    return host.Run();
}

} // namespace host
