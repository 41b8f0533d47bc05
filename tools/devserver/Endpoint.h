#pragma once
// One entry of the server's endpoint table: a method, an exact path (the target without its query) and
// the function that answers it.
#include "devserver/Context.h"
#include "devserver/RecordedRequest.h"
#include "devserver/Reply.h"

#include <functional>
#include <string>

namespace devserver {

// Runs on a server thread, one call per request; may run for several requests at once. Whatever it
// shares beyond the context must be locked. An exception becomes a 500 reply.
using Handler = std::function<Reply(const RecordedRequest& request, Context& context)>;

struct Endpoint {
    std::string method; // "GET", "POST", ... (exact, upper case as sent)
    std::string path;   // "/api/v1/login/visitor"
    Handler handler;
};

} // namespace devserver
