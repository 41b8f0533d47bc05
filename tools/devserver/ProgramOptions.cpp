/*
 * Turns the argument list into options in one pass, stopping at the first bad argument with a
 * message. Both spellings, "--name value" and "--name=value", are reduced to a name and a value
 * first, so the checks after that are the same for both. An option that takes a value may be given
 * once. `error` is written just before a failing return.
 */
#include "devserver/ProgramOptions.h"

namespace devserver {

namespace {

// Accepts decimal digits only and leaves `port` alone on failure. The limit of five characters
// keeps `value` at 99999 or less, so it can't overflow before the range check: "65536" passes the
// loop and fails there, while "00080" reads as 80.
bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    port = value;
    return true;
}

} // namespace

std::optional<ProgramOptions> ProgramOptions::Parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    ProgramOptions options;
    // Port 0 is both the default and a legal value, so the stored options can't tell whether one
    // was given; these flags can.
    bool havePort = false, haveState = false, haveSettings = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Parsing goes on after a help flag, so a bad argument behind it still fails. Help is seen
        // only where an option is expected: in "--state --help" it is taken as the file name.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        // Searching backwards from position 0 tests for the leading "--". The split is at the
        // first "=", so "--state=a=b" has the value "a=b".
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        if (name != "--port" && name != "--state" && name != "--settings") {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        // An inline value counts even when empty: "--port=" doesn't take the next argument and
        // fails in ParsePort.
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            // Moving `i` on keeps the loop from reading the value as an option.
            value = args[++i];
        }
        if (name == "--port") {
            // Repeats are refused before the value is looked at, so a second "--port x" is
            // reported as a repeat, not as a bad number.
            if (havePort) {
                error = "--port given twice";
                return std::nullopt;
            }
            if (!ParsePort(value, options.port)) {
                error = "--port needs a number from 0 to 65535, got '" + value + "'";
                return std::nullopt;
            }
            havePort = true;
        } else if (name == "--settings") {
            if (haveSettings) {
                error = "--settings given twice";
                return std::nullopt;
            }
            if (value.empty()) {
                error = "--settings needs a file name";
                return std::nullopt;
            }
            options.settingsFile = value;
            haveSettings = true;
        } else {
            // The name check above leaves "--state" as the one possibility here.
            if (haveState) {
                error = "--state given twice";
                return std::nullopt;
            }
            if (value.empty()) {
                error = "--state needs a file name";
                return std::nullopt;
            }
            options.stateFile = value;
            haveState = true;
        }
    }
    return options;
}

std::string ProgramOptions::Usage() {
    return "usage: lanterncat-devserver [--port N] [--state FILE] [--settings FILE]\n"
           "\n"
           "The local reward server, listening on 127.0.0.1.\n"
           "\n"
           "  --port N      port to listen on (0, the default, picks a free one)\n"
           "  --state FILE  keep the per-user state in FILE (loaded at start, saved on every change)\n"
           "  --settings FILE  server settings (a JSON object), such as the game cipher's \"PPPPP\" and\n"
           "                \"VVVVV\"; without them the game endpoints answer 500\n"
           "  --help        this text\n"
           "\n"
           "Prints \"listening on 127.0.0.1:PORT\" once it accepts connections; SIGINT or SIGTERM stop it.\n";
}

} // namespace devserver
