/*
 * Parses script lines through the step table and runs them against the context, turning exceptions
 * into a status. Whole scripts and single console lines share Execute, which echoes the step,
 * calls its handler and counts it if it passed.
 */
#include "host/ScriptRunner.h"

#include "host/HostLoop.h"
#include "host/ScriptContext.h"

#include <exception>
#include <vector>

namespace host {

ScriptRunner::ScriptRunner(const StepTable& table, ScriptContext& context)
    : table_(&table), context_(&context) {}

ScriptRunner::Status ScriptRunner::Execute(const ParsedStep& step) {
    std::ostream& out = context_->Out();
    // endl flushes, so the step is visible even while its handler is still running.
    out << "line " << step.line << ": " << step.source << std::endl;
    try {
        step.def->handler(*context_, step);
    } catch (const StepError& e) {
        out << "FAIL line " << step.line << ": " << e.what() << std::endl;
        return Status::Failed;
    } catch (const RunEnded& e) {
        out << "stopped at line " << step.line << ": " << e.what() << " after " << context_->Loop().Elapsed()
            << " s" << std::endl;
        return Status::Ended;
    } catch (const std::exception& e) {
        out << "FAIL line " << step.line << ": " << e.what() << std::endl;
        return Status::Failed;
    }
    ++steps_;
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::RunScript(std::string_view text) {
    std::vector<ParsedStep> steps;
    int lineNumber = 0;
    // The lineNumber test gives an empty script one pass, as a single empty line. A final newline
    // adds no extra line: "a\n" is one line.
    while (!text.empty() || lineNumber == 0) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNumber;
        LineParse p = table_->ParseLine(line, lineNumber);
        if (p.kind == LineParse::Kind::Error) {
            context_->Out() << "FAIL line " << lineNumber << ": " << p.error << std::endl;
            return Status::Failed;
        }
        if (p.kind == LineParse::Kind::Step) steps.push_back(std::move(p.step));
    }
    // Reached only when every line parsed, so a mistake on the last line stops the script before
    // its first step has had an effect.
    for (const ParsedStep& step : steps) {
        Status s = Execute(step);
        if (s != Status::Ok) return s;
    }
    context_->Out() << "script ok: " << steps_ << " steps" << std::endl;
    return Status::Ok;
}

ScriptRunner::Status ScriptRunner::RunLine(std::string_view line, int lineNumber) {
    LineParse p = table_->ParseLine(line, lineNumber);
    // Blank lines succeed without being echoed or counted.
    if (p.kind == LineParse::Kind::Blank) return Status::Ok;
    if (p.kind == LineParse::Kind::Error) {
        context_->Out() << "FAIL line " << lineNumber << ": " << p.error << std::endl;
        return Status::Failed;
    }
    return Execute(p.step);
}

} // namespace host
