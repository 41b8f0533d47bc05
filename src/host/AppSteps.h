#pragma once
// Script steps that check what the app asked of the phone: opened addresses, shares, the clipboard.
namespace host {

class StepTable;

void RegisterAppSteps(StepTable& table);
// Adds them to the global step table (once).
void RegisterAppSteps();

} // namespace host
