#pragma once
// Script steps that stand in for the game's screens until they exist: each calls exactly what the screen
// that will call it calls, so plays can exercise the money system, the ad placements and the SDK views
// through the real program.
//   money-init                 MoneySystem::Init(true), as the loading screen does after login; fails
//                              while the SDK has no user record
//   task KIND [N]              N times (1) message 137 with that task kind (a number or a name:
//                              purchase, compound, Rolled, answer, Lottery, withdraw, video, All)
//   task-claim ID [double]     TaskSystem::AcceptingAward on the task of that id, doubled or plain;
//                              fails when the task list has no such task
//   walk METRES                message 126 with "Step" = METRES (a second of the walking cat's journey)
//   merged LEVEL               message 102 with "newEntity" = a cat of that level (a merge effect's end)
//   produce [N]                N finished production cycles (default 1): the timed reward's claim
//   toast "TEXT" [S] [flip]    the SDK toast for S seconds (default 2)
//   video AD [overlay] [EVENT] VELCategory::ShowMixtureAdByClient with a reward callback, the overlay
//                              when asked, and EVENT as its event name
//   expect-video AD CALLBACK N the callback (show, fail, reward, hide) of the `video` steps of AD ran
//                              exactly N times in this run
//   adsite N                   AdMgr::ShowMixtureAd for ad site N
//   view KIND, view-off KIND   AdMgr::ShowMixtureView (maximum height 500) / DismissMixtureView
//   open ID                    UIManager::OpenUI of that EnumUI id, no arguments
//   player leve|firstLogin|count|drawAwardCount N
//                              sets that field of the player record
//   player cats L,L,...        catalogue cats of those levels in cells 0, 1, ... (the walking cat cleared)
//   player walk CELL|none      the cat in that cell walks, or none
// The player steps save the record and fail before the game's start step has run.
namespace host {

class StepTable;

void RegisterGameSteps(StepTable& table);
// Forgets what the steps recorded in an earlier run of this process (the video callback counts).
void ResetGameSteps();
// Adds them to the global step table (once).
void RegisterGameSteps();

} // namespace host
