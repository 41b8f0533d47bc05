#pragma once
// The query of the withdrawal tiers of one payment type ("Wechat", "Zhifubao") and one asset ("GOLD",
// "YUANBAO"), then `random`.
#include "sdk/net/BaseRequest.h"
#include "sdk/net/RecordWriter.h"

#include <string>

namespace QM {

struct WithdrawListRequest : BaseRequest {
    std::string paymentType;
    int assetType = 0;
    std::string costAssetType;

    void Write(JsonOut& out) const {
        AddOwn(out);
        BaseRequest::Write(out);
    }
    void WriteQuery(QueryOut& out) const {
        AddOwn(out);
        BaseRequest::WriteQuery(out);
    }

  private:
    template <class Out> void AddOwn(Out& out) const {
        out.Add("paymentType", paymentType).Add("assetType", assetType).Add("costAssetType", costAssetType);
    }
};

} // namespace QM
