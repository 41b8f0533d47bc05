#pragma once
// What the server answers to one request: status, headers (in this order), body, and an optional delay
// before the answer is sent (a stalled server, for time-out tests). The HTTP library adds the framing
// headers (Content-Length, Connection, Keep-Alive) and, for a body without a Content-Type, "text/plain".
#include "devserver/RecordedRequest.h"

#include <nlohmann/json.hpp>

#include <string>

namespace devserver {

struct Reply {
    int status = 200;
    HeaderList headers;
    std::string body;
    double delaySeconds = 0;

    // A JSON reply: the compact dump of `body` with "Content-Type: application/json".
    static Reply Json(const nlohmann::json& body, int status = 200);
    // {"code": code, "msg": msg} with that HTTP status.
    static Reply Error(int status, int code, const std::string& msg);
};

} // namespace devserver
