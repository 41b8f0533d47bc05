#pragma once
// The script language's own steps: time (wait, frames), input (tap, down, up, drag, back), checks
// (expect), printing (print, tree) and application pause/resume.
namespace host {

class StepTable;

void RegisterBuiltinSteps(StepTable& table);

} // namespace host
