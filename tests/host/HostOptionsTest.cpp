/*
 * Checks how command-line arguments and environment variables become host options, and which
 * message a bad combination gives. Every test goes through one helper that supplies a made-up
 * environment and a fixed default resource folder, so the results do not depend on the machine.
 * Errors are compared by a telling part of the message.
 */
#include "host/HostOptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using host::HostOptions;
using host::OptionsResult;

namespace {

// By default only HOME is set; a test passes its own map to change that.
OptionsResult Parse(std::vector<std::string_view> args,
                    std::map<std::string, std::string> env = {{"HOME", "/home/cat"}}) {
    // An unset variable gives no value, while one set to an empty string gives that string, so the
    // parser can tell the two apart. The map is captured by copy.
    auto lookup = [env](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    return host::ParseHostOptions(args, lookup, "/res");
}

TEST(HostOptions, Defaults) {
    OptionsResult r = Parse({});
    ASSERT_TRUE(r.Ok()) << r.error;
    const HostOptions& o = r.options;
    EXPECT_EQ(o.dataDir, "/home/cat/.local/share/lanterncat");
    EXPECT_EQ(o.resourcesDir, "/res");
    EXPECT_FALSE(o.script || o.console || o.fast || o.help);
    EXPECT_FALSE(o.seconds || o.seed || o.logLevel || o.keepLog || o.server || o.serverSettings);
}

TEST(HostOptions, EveryOptionIsRead) {
    // Values are accepted both as the next argument and after an equals sign. The seed is 2^64 -
    // 1, the largest unsigned 64-bit number, so it shows that the full range is read without loss.
    OptionsResult r = Parse({"--data", "/tmp/d", "--resources=/r", "--script", "s.txt", "--fast", "--seconds",
                             "2.5", "--seed", "18446744073709551615", "--log-level", "error"});
    ASSERT_TRUE(r.Ok()) << r.error;
    const HostOptions& o = r.options;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.resourcesDir, "/r");
    EXPECT_EQ(o.script, std::filesystem::path("s.txt"));
    EXPECT_TRUE(o.fast);
    EXPECT_DOUBLE_EQ(o.seconds.value_or(0), 2.5);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.logLevel, engine::LogType::Error);

    OptionsResult console = Parse({"--console", "--log-level=exception"});
    ASSERT_TRUE(console.Ok()) << console.error;
    EXPECT_TRUE(console.options.console);
    EXPECT_EQ(console.options.logLevel, engine::LogType::Exception);

    // A trailing slash is dropped so paths can be appended to the base address.
    OptionsResult server = Parse({"--server", "http://127.0.0.1:8080/"});
    ASSERT_TRUE(server.Ok()) << server.error;
    EXPECT_EQ(server.options.server, std::string("http://127.0.0.1:8080"));
    EXPECT_FALSE(Parse({}).options.server);

    OptionsResult local = Parse({"--server-settings", "s.json", "--keep-log"});
    ASSERT_TRUE(local.Ok()) << local.error;
    EXPECT_EQ(local.options.serverSettings, std::filesystem::path("s.json"));
    EXPECT_TRUE(local.options.keepLog);

    OptionsResult java = Parse({"--java-settings", "j.json"});
    ASSERT_TRUE(java.Ok()) << java.error;
    EXPECT_EQ(java.options.javaSettings, std::filesystem::path("j.json"));
    EXPECT_FALSE(Parse({}).options.javaSettings);
}

// An absolute XDG_DATA_HOME comes first, then .local/share under HOME. An empty or relative
// XDG_DATA_HOME falls through to HOME, and with neither variable usable the parser reports an
// error.
TEST(HostOptions, DataFolderDefault) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected; // null: an error
    } cases[] = {
        {{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/cat"}}, "/xdg/lanterncat"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/cat"}}, "/home/cat/.local/share/lanterncat"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {{{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/cat"}}, "/home/cat/.local/share/lanterncat"},
        {{{"XDG_DATA_HOME", "/xdg"}}, "/xdg/lanterncat"},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        OptionsResult r = Parse({}, c.env);
        if (!c.expected) {
            // The message has to name --data, the option that settles the folder without any
            // environment.
            EXPECT_NE(r.error.find("--data"), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_EQ(r.options.dataDir, c.expected);
    }
    // --data needs no environment at all.
    EXPECT_TRUE(Parse({"--data", "/d"}, {}).Ok());
}

TEST(HostOptions, BadOptionsSayWhy) {
    // "--data" at the end lacks a value, whereas "--data=" has an empty one, and the two get
    // different messages. The seed of twenty nines is above 2^64 - 1, so it is refused rather than
    // wrapped around.
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--data"}, "option --data needs a value"},
        {{"--fast", "--script"}, "option --script needs a value"},
        {{"--data="}, "option --data: '' is not a path"},
        {{"--seconds", "abc"}, "option --seconds: 'abc' is not a positive number of seconds"},
        {{"--seconds", "0"}, "not a positive number"},
        {{"--seconds", "-3"}, "not a positive number"},
        {{"--seconds", "inf"}, "not a positive number"},
        {{"--seconds", "2s"}, "not a positive number"},
        {{"--seed", "-1"}, "option --seed: '-1' is not a non-negative whole number"},
        {{"--seed", "1.5"}, "not a non-negative whole number"},
        {{"--seed", "99999999999999999999"}, "not a non-negative whole number"},
        {{"--log-level", "loud"}, "one of info, warning, error, exception"},
        {{"--fast=yes"}, "option --fast takes no value"},
        {{"--server", "ftp://host"}, "option --server: 'ftp://host' is not an http:// or https:// address"},
        {{"--server", "http://"}, "not an http:// or https:// address"},
        {{"--script", "a.txt", "--console"}, "--script and --console cannot be used together"},
        {{"--keep-log=no"}, "option --keep-log takes no value"},
        {{"--server", "http://h:1", "--server-settings", "s.json"}, "cannot be used with --server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        OptionsResult r = Parse(c.args);
        EXPECT_FALSE(r.Ok());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

TEST(HostOptions, HelpWinsOverOtherProblems) {
    // Two problems are present at once: --script and --console exclude each other, and the empty
    // environment offers no data folder. Asking for help still makes the result valid.
    OptionsResult r = Parse({"--script", "a", "--console", "--help"}, {});
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_TRUE(r.options.help);
    // An option added to the parser needs an entry here as well, so that its mention in the usage
    // text is checked.
    for (const char* option :
         {"--data", "--resources", "--script", "--console", "--fast", "--seconds", "--seed", "--log-level",
          "--keep-log", "--server", "--server-settings", "--java-settings", "--help"})
        EXPECT_NE(host::HostUsage().find(option), std::string::npos) << option;
}

} // namespace
