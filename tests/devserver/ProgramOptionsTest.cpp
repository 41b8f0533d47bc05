/*
 * Checks how ProgramOptions::Parse turns an argument list into options or refuses it with a
 * reason. One table pairs accepted lines with the values they must give, the other pairs refused
 * lines with a piece of the error text. The result tests false on refusal and the reason goes into
 * the caller's string, so each case starts with a fresh string.
 */
#include "devserver/ProgramOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using devserver::ProgramOptions;

// An empty line gives the defaults: port 0, no state file, no help. Leading zeros do not make a
// port octal, so "00080" is 80, and 65535 is the highest port taken here.
TEST(ProgramOptionsTest, AcceptedCommandLines) {
    const struct {
        std::vector<std::string> args;
        int port;
        std::string state;
        bool help;
    } cases[] = {
        {{}, 0, "", false},
        {{"--port", "8080"}, 8080, "", false},
        {{"--port=0", "--state=/tmp/users.json"}, 0, "/tmp/users.json", false},
        {{"--state", "s.json", "--port", "65535"}, 65535, "s.json", false},
        {{"--port", "00080"}, 80, "", false},
        {{"--help"}, 0, "", true},
        {{"--port", "1", "-h"}, 1, "", true},
        {{"--settings", "dev.json"}, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::string error;
        auto options = ProgramOptions::Parse(c.args, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->port, c.port);
        EXPECT_EQ(options->stateFile.string(), c.state);
        EXPECT_EQ(options->help, c.help);
    }
    // The table only shows that --settings is accepted and leaves the other options alone; its
    // value is checked here, in the form with an equals sign.
    std::string error;
    auto withSettings = ProgramOptions::Parse({"--settings=dev.json", "--port", "9"}, error);
    ASSERT_TRUE(withSettings) << error;
    EXPECT_EQ(withSettings->settingsFile.string(), "dev.json");
}

// A missing value and an empty one are told apart: "--port" alone needs a value, while "--port="
// has one that is no number and is quoted as ''.
TEST(ProgramOptionsTest, RefusedCommandLinesSayWhy) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--port"}, "--port needs a value"},
        {{"--state"}, "--state needs a value"},
        {{"--port", "-1"}, "got '-1'"},
        {{"--port", "65536"}, "got '65536'"},
        {{"--port", "80x"}, "got '80x'"},
        {{"--port="}, "got ''"},
        {{"--port", "1", "--port", "2"}, "--port given twice"},
        {{"--state="}, "--state needs a file name"},
        {{"--settings"}, "--settings needs a value"},
        {{"--settings="}, "--settings needs a file name"},
        {{"--settings", "a", "--settings", "b"}, "--settings given twice"},
        {{"--verbose"}, "unknown option '--verbose'"},
        {{"8080"}, "unknown option '8080'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::string error;
        EXPECT_FALSE(ProgramOptions::Parse(c.args, error));
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
