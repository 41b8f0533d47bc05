#pragma once
// Runs script steps: a whole script (--script) or one typed line at a time (--console).
//
// Every step echoes "line N: <step>" before it runs; a failed step prints "FAIL line N: <reason>". A
// script is parsed completely before anything runs, stops at the first failure, and prints
// "script ok: N steps" when every step passed.
#include "host/StepTable.h"

#include <ostream>
#include <string_view>

namespace host {

class ScriptContext;

class ScriptRunner {
  public:
    enum class Status {
        Ok,     // every step so far passed
        Failed, // a step (or, for a script, a line) failed
        Ended,  // the run ended (time limit, stop request) in the middle of a step
    };

    ScriptRunner(const StepTable& table, ScriptContext& context);

    Status RunScript(std::string_view text);
    // One console line; `lineNumber` counts the lines read so far.
    Status RunLine(std::string_view line, int lineNumber);

    int StepsRun() const { return steps_; }

  private:
    Status Execute(const ParsedStep& step);

    const StepTable* table_;
    ScriptContext* context_;
    int steps_ = 0;
};

} // namespace host
