#pragma once
// The envelope of every server reply. `code` 0 is success; the request pipeline also writes -1 (no
// network, transport failure), -2 (a reply that cannot be read) or an HTTP status here, with the failure
// text in `msg`.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

class BaseResponse {
  public:
    int code = 0;
    std::string msg;
    std::string error_code;
    std::string error_message;
    std::string error_trace;
    std::string user_tip;
};

// Reply records derived from BaseResponse call this first for the envelope's members.
void ReadFields(engine::json::Fields& f, BaseResponse& r);

} // namespace QM
