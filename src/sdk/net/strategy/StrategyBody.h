#pragma once
// The request record of both strategy paths: the app key, the handle type (always 3), the enciphered
// payload and its sign, in this order. No `random`: the strategy server's record has none.
#include "sdk/net/RecordWriter.h"

#include <string>

namespace QM {

struct StrategyBody {
    std::string app_key;
    int handle_type = 3;
    std::string data; // DES cipher text of the StrategyDataBody JSON
    std::string sign; // Md5Hex(data + Md5Hex(app token))

    void Write(JsonOut& out) const { AddAll(out); }
    // Sent by POST only; the query form names the same members.
    void WriteQuery(QueryOut& out) const { AddAll(out); }

  private:
    template <class Out> void AddAll(Out& out) const {
        out.Add("app_key", app_key).Add("handle_type", handle_type).Add("data", data).Add("sign", sign);
    }
};

} // namespace QM
