#pragma once
// Script steps that drive the simulated Java side attached to the runtime:
//   net on|off                          the network goes on / off (and the notice is sent while registered)
//   ads AD_ID|* SCRIPT                  what a show of the ad plays: "show,reward,hide", "fail", "none", ...
//   ads-load AD_ID|* ok|fail|hold       how the ad's next preloads answer
//   ads-answer AD_ID|* loaded|failed    answers the held preloads
//   wechat code CODE | fail MESSAGE | silent
//   java RECEIVER METHOD [TEXT]         posts any message to a receiver
//   business [JSON]                     sends the business configuration (the set one, or JSON) now
//   expect-call CLASS METHOD [COUNT]    CLASS is the full name or its last part ("lumo"); without COUNT at
//                                       least one call, with COUNT exactly that many
//   expect-event NAME [KEY=VALUE ...]   some trackEvent NAME had all these parameters (up to 8)
namespace host {
class StepTable;
}

namespace host::java_sim {

void RegisterSteps(StepTable& table);
// Adds the steps to the global table, once per process.
void RegisterSteps();

} // namespace host::java_sim
