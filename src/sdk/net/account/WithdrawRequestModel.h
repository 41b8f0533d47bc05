#pragma once
// A withdrawal, sent as a JSON body in this order, then `random`: the payment account and the holder's
// name (both empty for WeChat), the payment type ("Wechat", "Zhifubao"), the cash amount in yuan and the
// validation flag (always 0). The account and the name are never logged.
#include "sdk/net/BaseRequest.h"
#include "sdk/net/RecordWriter.h"

#include <string>

namespace QM {

struct WithdrawRequestModel : BaseRequest {
    std::string paymentAccount;
    std::string paymentName;
    std::string paymentTypeCode;
    float paymentAmount = 0;
    int validateWa = 0;

    void Write(JsonOut& out) const {
        out.Add("paymentAccount", paymentAccount)
            .Add("paymentName", paymentName)
            .Add("paymentTypeCode", paymentTypeCode)
            .Add("paymentAmount", paymentAmount)
            .Add("validateWa", validateWa);
        BaseRequest::Write(out);
    }
};

} // namespace QM
