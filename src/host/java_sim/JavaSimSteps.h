#pragma once
// Script steps that drive the simulated Java side attached to the runtime:
//   net on|off                          the network goes on / off (and the notice is sent while registered)
//   ads AD_ID|* SCRIPT                  what a show of the ad plays: "show,reward,hide", "fail", "none", ...
//   ads-load AD_ID|* ok|fail|hold       how the ad's next preloads answer
//   ads-answer AD_ID|* loaded|failed    answers the held preloads
//   wechat code CODE | fail MESSAGE | silent
//   java RECEIVER METHOD [TEXT]         posts any message to a receiver
//   business [JSON]                     sends the business configuration (the set one, or JSON) now
//   expect-call CLASS METHOD [COUNT] [ARG ...]
//                                       CLASS is the full name or its last part ("lumo"); without COUNT at
//                                       least one call, with COUNT exactly that many; with ARGs only calls
//                                       with exactly these arguments count ("*" fits any one)
//   expect-last-call CLASS METHOD [ARG ...]  the last call of the method had exactly these arguments
//   expect-event NAME [KEY=VALUE ...]   some trackEvent NAME had all these parameters
//   expect-events COUNT NAME [KEY=VALUE ...]  exactly COUNT trackEvent NAME had all these parameters
// Arguments compare as texts: a String exactly, a boolean as true/false, an int in decimal, a float by
// value ("0.5" or "0.5f"); "" is the empty String.
namespace host {
class StepTable;
}

namespace host::java_sim {

void RegisterSteps(StepTable& table);
// Adds the steps to the global table, once per process.
void RegisterSteps();

} // namespace host::java_sim
