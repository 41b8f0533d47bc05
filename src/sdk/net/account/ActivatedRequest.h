#pragma once
// The request record of one activation step, sent by GET: the app key, the channel, the device ids, the
// step's event type and the SDK and app versions, in this order, then the inherited `random`. Texts the
// Java side has not answered (IMEI, OAID) are null and go out as an empty value.
#include "sdk/net/BaseRequest.h"
#include "sdk/net/RecordWriter.h"

#include <optional>
#include <string>

namespace QM {

struct ActivatedRequest : BaseRequest {
    std::string appkey;
    std::string source; // the distribution channel
    std::string androidid;
    std::string mac; // "0a:1b:2c:3d:4e:5f", or empty
    int eventType = 0;
    std::optional<std::string> imei;
    std::optional<std::string> oaId;
    std::string sdkVersionCode;
    std::string sdkVersionName;
    int productVersionCode = 0;
    std::string productVersionName;

    void Write(JsonOut& out) const {
        AddOwn(out);
        BaseRequest::Write(out);
    }
    void WriteQuery(QueryOut& out) const {
        AddOwn(out);
        BaseRequest::WriteQuery(out);
    }

  private:
    // The record's own members, the same for the JSON body and the query.
    template <class Out> void AddOwn(Out& out) const {
        out.Add("appkey", appkey)
            .Add("source", source)
            .Add("androidid", androidid)
            .Add("mac", mac)
            .Add("eventType", eventType)
            .Add("imei", imei)
            .Add("oaId", oaId)
            .Add("sdkVersionCode", sdkVersionCode)
            .Add("sdkVersionName", sdkVersionName)
            .Add("productVersionCode", productVersionCode)
            .Add("productVersionName", productVersionName);
    }
};

} // namespace QM
