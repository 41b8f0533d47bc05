/*
 * Checks the script steps that look at what the app asked of the platform: opened addresses,
 * shared texts and the clipboard. Each test makes the requests directly on the runtime's
 * application object, then runs a script whose status and output tell whether the steps saw them.
 * The step table is filled by RegisterAppSteps alone.
 */
#include "host/AppSteps.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "host/FrameClock.h"
#include "host/HostLoop.h"
#include "host/ScriptContext.h"
#include "host/ScriptRunner.h"
#include "host/StepTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Status = host::ScriptRunner::Status;

class AppStepsTest : public ::testing::Test {
  protected:
    AppStepsTest() : clock(true), loop(rt, clock), context(loop, out) { host::RegisterAppSteps(table); }
    Status Run(const std::string& script) {
        // Clears the previous run's output, so that searches in it concern this script alone.
        out.str("");
        host::ScriptRunner runner(table, context);
        return runner.RunScript(script);
    }

    testing_support::LogCapture log;
    engine::Runtime rt;
    host::FrameClock clock;
    host::HostLoop loop;
    std::ostringstream out;
    host::ScriptContext context;
    host::StepTable table;
};

TEST_F(AppStepsTest, RequestsOfTheAppAreVisibleToScripts) {
    rt.App().OpenURL("https://example.test/privacy.html");
    rt.App().ShareText("com.tencent.mm", "invite code 1234");
    rt.App().SetClipboard("1234");
    // The expected address and shared text are parts of the real ones: "code 1234" matches "invite
    // code 1234".
    EXPECT_EQ(Run("expect-url \"privacy\"\n"
                  "expect-share com.tencent.mm \"code 1234\"\n"
                  "expect-clipboard \"1234\"\n"),
              Status::Ok)
        << out.str();
}

TEST_F(AppStepsTest, MismatchesNameWhatWasSeen) {
    rt.App().OpenURL("https://example.test/user.html");
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {"expect-url \"privacy\"", "opened: \"https://example.test/user.html\""},
        {"expect-share com.tencent.mm \"x\"", "shared: none"},
        {"expect-clipboard \"abc\"", "the clipboard holds \"\""},
    };
    // Nothing was shared or copied here, so the last two cases cover the wording for an empty
    // record.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.script), Status::Failed) << c.script;
        EXPECT_NE(out.str().find("FAIL line 1: "), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.reason), std::string::npos) << out.str();
    }
}

} // namespace
