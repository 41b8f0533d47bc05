#pragma once
// Script steps that watch and steer the reward server running in this process; under --server they fail
// and say why.
//   expect-request PATH [COUNT] [KEY=VALUE ...]
//       requests the server received for PATH (the path without query) whose fields have every KEY=VALUE;
//       without COUNT at least one, with COUNT exactly that many. The fields are the query's parameters
//       and the body's members (JSON bodies as they are, game bodies deciphered with the game cipher's
//       key and IV the server holds); KEY is a dotted path into them ("extensions.step", "awards.0.type").
//       A text compares exactly, a number by value, true/false and null by name, an object or array as
//       its compact JSON text.
//   server-fault PATH|GAMECODE STATUS [COUNT]
//       the next COUNT (default 1) requests to PATH (starting with "/"), or game requests whose body names
//       the game code GAMECODE, answer HTTP STATUS (400 to 599) with {"code": STATUS, "msg": ...}.
//   server-day DAYS
//       the server's clock runs DAYS whole days (may be negative) ahead of the program's clock.
namespace host {

class StepTable;

void RegisterServerSteps(StepTable& table);
// Adds them to the global step table (once).
void RegisterServerSteps();

} // namespace host
