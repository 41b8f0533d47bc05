/*
 * Turns the argument list into options plus an error text, stopping at the first argument it
 * cannot accept. One loop splits off an inline value, matches the name and hands numbers and
 * levels to small parsers that answer nullopt for bad input. Checks that involve two options, and
 * the default data folder, wait until the loop is over, because options may come in any order. The
 * parser reads the environment through the lookup it is given, so a caller can supply its own
 * variables.
 */
#include "host/HostOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace host {

namespace {

// The whole text must be one finite number above zero. from_chars stops at the first character it
// cannot use, so comparing `end` with the end of the text rejects "5s". It also accepts "inf" and
// "nan", hence the isfinite test. "1e2" gives 100; "0" gives nullopt.
std::optional<double> ParseSeconds(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

// For an unsigned target from_chars takes no minus sign, so "-1" fails, and 18446744073709551616,
// one past the largest value, fails as out of range instead of wrapping.
std::optional<std::uint64_t> ParseSeed(std::string_view s) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<engine::LogType> ParseLevel(std::string_view s) {
    for (auto t : {engine::LogType::Info, engine::LogType::Warning, engine::LogType::Error,
                   engine::LogType::Exception})
        if (s == engine::LogTypeName(t)) return t;
    return std::nullopt;
}

// An empty or relative XDG_DATA_HOME is passed over as if unset. With XDG_DATA_HOME=data and
// HOME=/home/user the result is /home/user/.local/share/lanterncat.
std::optional<std::filesystem::path> DefaultDataDir(const EnvLookup& env) {
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / "lanterncat";
    if (auto home = env("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".local" / "share" / "lanterncat";
    return std::nullopt;
}

} // namespace

EnvLookup ProcessEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        // Copied because the text getenv points to belongs to the environment and may change
        // later. A variable set to nothing gives an empty string, not nullopt.
        return std::string(v);
    };
}

OptionsResult ParseHostOptions(std::span<const std::string_view> args, const EnvLookup& env,
                               const std::filesystem::path& defaultResources) {
    OptionsResult r;
    HostOptions& o = r.options;
    o.resourcesDir = defaultResources;
    bool haveData = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Only the first "=" splits, so "--data=/tmp/a=b" has the value /tmp/a=b. "--data=" yields
        // a value that is present but empty, which the path branch then refuses.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // Fetches the option's value: "--name=value" or the next argument.
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            // Advancing i consumes the next argument, so the loop does not read it again as an
            // option. It is taken whatever it looks like: in "--script --fast" the path is
            // "--fast".
            if (i + 1 < args.size()) return args[++i];
            r.error = "option " + std::string(name) + " needs a value";
            return std::nullopt;
        };
        auto bad = [&](std::string_view v, std::string_view what) {
            r.error =
                "option " + std::string(name) + ": '" + std::string(v) + "' is not " + std::string(what);
            return r;
        };
        // Returns false with the error set when a switch is written with a value, as in
        // "--fast=1".
        auto flag = [&](bool& target) {
            if (inlineValue) {
                r.error = "option " + std::string(name) + " takes no value";
                return false;
            }
            target = true;
            return true;
        };

        if (name == "--help" || name == "-h") {
            if (!flag(o.help)) return r;
        } else if (name == "--console") {
            if (!flag(o.console)) return r;
        } else if (name == "--fast") {
            if (!flag(o.fast)) return r;
        } else if (name == "--data" || name == "--resources" || name == "--script" ||
                   name == "--server-settings" || name == "--java-settings") {
            auto v = value();
            if (!v) return r;
            if (v->empty()) return bad(*v, "a path");
            if (name == "--data") {
                o.dataDir = std::filesystem::path(*v);
                haveData = true;
            } else if (name == "--resources") {
                o.resourcesDir = std::filesystem::path(*v);
            } else if (name == "--server-settings") {
                o.serverSettings = std::filesystem::path(*v);
            } else if (name == "--java-settings") {
                o.javaSettings = std::filesystem::path(*v);
            } else {
                o.script = std::filesystem::path(*v);
            }
        } else if (name == "--seconds") {
            auto v = value();
            if (!v) return r;
            auto s = ParseSeconds(*v);
            if (!s) return bad(*v, "a positive number of seconds");
            o.seconds = s;
        } else if (name == "--seed") {
            auto v = value();
            if (!v) return r;
            auto s = ParseSeed(*v);
            if (!s) return bad(*v, "a non-negative whole number");
            o.seed = s;
        } else if (name == "--server") {
            auto v = value();
            if (!v) return r;
            if (!(v->starts_with("http://") || v->starts_with("https://")) || v->size() <= 8)
                return bad(*v, "an http:// or https:// address");
            std::string url(*v);
            while (url.ends_with("/")) url.pop_back();
            o.server = url;
        } else if (name == "--log-level") {
            auto v = value();
            if (!v) return r;
            auto l = ParseLevel(*v);
            if (!l) return bad(*v, "one of info, warning, error, exception");
            o.logLevel = *l;
        } else if (name == "--keep-log") {
            if (!flag(o.keepLog)) return r;
        } else if (arg.starts_with("-")) {
            r.error = "unknown option " + std::string(name);
            return r;
        } else {
            r.error = "unexpected argument '" + std::string(arg) + "'";
            return r;
        }
    }

    // Help skips the checks below, so it works without HOME and beside conflicting options. An
    // error found in the loop still wins, even when --help came before it.
    if (o.help) return r;
    if (o.script && o.console) {
        r.error = "--script and --console cannot be used together";
        return r;
    }
    if (o.server && o.serverSettings) {
        r.error = "--server-settings is for the in-process server; it cannot be used with --server";
        return r;
    }
    // The environment is consulted only without --data, so a run that names its folder needs
    // neither variable.
    if (!haveData) {
        auto d = DefaultDataDir(env);
        if (!d) {
            r.error = "no data folder: HOME is not set; pass --data DIR";
            return r;
        }
        o.dataDir = *d;
    }
    return r;
}

// Nothing ties this text to the parser: option names, defaults and level words are repeated here
// and must be changed together with the code above.
std::string HostUsage() {
    return "Usage: lanterncat [options]\n"
           "Runs Lantern Cat headless at 60 frames a second.\n"
           "\n"
           "Options:\n"
           "  --data DIR        data folder (default $XDG_DATA_HOME/lanterncat or\n"
           "                    ~/.local/share/lanterncat; created when missing)\n"
           "  --resources DIR   resource folder (templates, manifests)\n"
           "  --script FILE     run the steps in FILE, then exit (0: all passed, 1: a step failed)\n"
           "  --console         read steps from standard input at a \"> \" prompt\n"
           "  --fast            no sleeping: every frame is exactly 1/60 s of game time\n"
           "  --seconds N       stop after N seconds of game time (exit 0)\n"
           "  --seed N          seed of the random source (default: from the clock)\n"
           "  --log-level L     least severe log messages shown: info, warning, error, exception\n"
           "                    (held for the whole run; without it the SDK's setting applies)\n"
           "  --keep-log        keep the engine log on from the first frame (the game switches\n"
           "                    it off at start)\n"
           "  --server URL      use the reward server at URL instead of starting the local one\n"
           "  --server-settings FILE\n"
           "                    JSON object of settings for the in-process server, over the\n"
           "                    ones taken from the SDK configuration\n"
           "  --java-settings FILE\n"
           "                    JSON object of settings for the simulated Java side, instead\n"
           "                    of resources/javasim.json\n"
           "  --help            this text\n"
           "\n"
           "Exit status: 0 done, 1 a script step failed, 2 bad options or unreadable script.\n";
}

} // namespace host
