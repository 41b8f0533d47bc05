/*
 * Fills the reply envelope through one chain of reads, each JSON key being spelled like its field.
 */
#include "sdk/net/BaseResponse.h"

namespace QM {

void ReadFields(engine::json::Fields& f, BaseResponse& r) {
    f.Read("code", r.code)
        .Read("msg", r.msg)
        .Read("error_code", r.error_code)
        .Read("error_message", r.error_message)
        .Read("error_trace", r.error_trace)
        .Read("user_tip", r.user_tip);
}

} // namespace QM
