#pragma once
// The visitor login, sent as a JSON body in this order, then `random`: the device's country, the app key,
// the advertising id (always empty), the Android id and the time zone ("GMT+08:00"). The country and the
// Android id are null when no device facts are at hand.
#include "sdk/net/BaseRequest.h"
#include "sdk/net/RecordWriter.h"

#include <optional>
#include <string>

namespace QM {

struct LoginRequestModel : BaseRequest {
    std::optional<std::string> country;
    std::string appkey;
    std::string gaid;
    std::optional<std::string> aid;
    std::string timezone;

    void Write(JsonOut& out) const {
        out.Add("country", country)
            .Add("appkey", appkey)
            .Add("gaid", gaid)
            .Add("aid", aid)
            .Add("timezone", timezone);
        BaseRequest::Write(out);
    }
};

} // namespace QM
