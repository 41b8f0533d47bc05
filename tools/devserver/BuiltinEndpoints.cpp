/*
 * Builds one list from the game, strategy and image endpoints and hands it to a server entry by
 * entry. The account endpoints are added separately and last, because they need a particular
 * server, so BuiltinEndpoints on its own does not return them.
 */
#include "devserver/BuiltinEndpoints.h"

#include "devserver/AccountEndpoints.h"
#include "devserver/GameEndpoints.h"
#include "devserver/ImageEndpoints.h"
#include "devserver/Server.h"
#include "devserver/StrategyEndpoints.h"

namespace devserver {

std::vector<Endpoint> BuiltinEndpoints() {
    std::vector<Endpoint> table;
    // One entry per endpoint: table.push_back({"POST", "/api/v1/...", &HandlerFunction});
    for (Endpoint& e : GameEndpoints::Builtin()) table.push_back(std::move(e));
    for (Endpoint& e : StrategyEndpoints::Builtin()) table.push_back(std::move(e));
    for (Endpoint& e : ImageEndpoints::Builtin()) table.push_back(std::move(e));
    return table;
}

void RegisterBuiltinEndpoints(Server& server) {
    for (Endpoint& e : BuiltinEndpoints()) server.AddEndpoint(std::move(e));
    AccountEndpoints::RegisterBuiltin(server); // bound to this server's state store
}

} // namespace devserver
