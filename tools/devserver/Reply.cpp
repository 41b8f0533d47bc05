#include "devserver/Reply.h"

namespace devserver {

Reply Reply::Json(const nlohmann::json& body, int status) {
    Reply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
}

Reply Reply::Error(int status, int code, const std::string& msg) {
    nlohmann::json body = nlohmann::json::object();
    body["code"] = code;
    body["msg"] = msg;
    return Json(body, status);
}

} // namespace devserver
