#pragma once
// The server's built-in endpoint table: the wire-protocol endpoints the game's clients talk to, one
// entry each. Both the program and the in-process servers (host, tests) register it.
#include "devserver/Endpoint.h"

#include <vector>

namespace devserver {

class Server;

std::vector<Endpoint> BuiltinEndpoints();
// Adds every built-in endpoint to `server` (replacing entries of the same method and path).
void RegisterBuiltinEndpoints(Server& server);

} // namespace devserver
