#pragma once
// The one HTTP pipeline of the SDK. Each server client T derives QMRequestMgr<T> (a component on the
// SDK's persistent network object) and implements IQMRequest: its fixed headers, body cipher and base
// address. StartRequest turns one call into one routine on the client's component:
//
//   1. no network at all: callback (false, R{code -1, msg "NotReachable"}) at once; nothing is sent and
//      no quality report is made;
//   2. the request: GET with a record sends the record's query (WriteQuery, percent-encoded, "&" after
//      every pair) and signs that query; another method with a record sends Encrypt(JSON of the record)
//      and signs the JSON; without a record nothing is signed (empty "sign") and no body is sent;
//   3. headers: HeaderDict in order, "Authorization" = OxaNet::token unless the client set a non-empty
//      one, "sign", then "User-Agent" from the Java side (replacing any client value);
//   4. a 10 s time-out; with the configuration's weakNetwork switch a 3 s wait first (counted in the
//      response time, which is measured on the steady clock);
//   5. outcome, and exactly one callback per request:
//        transport failure (code -1, platform text) or HTTP status >= 400 (code = status, message = the
//        body, deciphered when it is Base64 and deciphers, else the status text);
//        a reply that does not decipher into JSON or does not read as R: code -2, "bad reply";
//        a reply with code != 0: (false, parsed R); code 0: (true, parsed R).
//      Replies are read with IgnoreCase names, nulls and unknown members ignored, through
//      `ReadFields(engine::json::Fields&, R&)` found by argument-dependent lookup;
//   6. the quality report to reportDelegate, when one is set.
// No queue and no retry. Plain HTTP is allowed only for loopback addresses. The request log never shows
// the token, device ids, payment accounts or names (those JSON members and query values are masked).
// Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/io/Http.h"
#include "engine/io/JsonFields.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "sdk/net/BaseRequest.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/IQMRequest.h"
#include "sdk/net/QualityReportDelegate.h"
#include "sdk/net/RecordWriter.h"
#include "sdk/net/TextDict.h"
#include "sdk/net/crypto/StringCategory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace QM {

// The parts of the pipeline that do not depend on the client or record types.
namespace request_detail {

inline constexpr int kNoNetworkCode = -1;
inline constexpr int kTransportCode = -1;
inline constexpr int kBadReplyCode = -2;
inline constexpr const char* kBadReply = "bad reply";
inline constexpr double kTimeoutSeconds = 10;
inline constexpr double kWeakNetworkWaitSeconds = 3;

// ASCII white space removed at both ends.
std::string Trim(std::string_view text);
// JSON text with the values of sensitive members (token, device ids, payment accounts, names) masked
// at any depth; text that is not JSON comes back unchanged.
std::string RedactJson(const std::string& text);
// A URL whose query values of sensitive names are masked.
std::string RedactUrl(const std::string& url);
// Whether a URL may be requested: https, or http to a loopback host.
bool IsAllowedUrl(const std::string& url);
// "HTTP/1.1 500 Internal Server Error" for a status without a body.
std::string StatusText(int status);
// The final header list: `fixed` in order, then Authorization (the token, unless `fixed` carries a
// non-empty one), "sign" and "User-Agent" (both replacing client values).
engine::http::Headers BuildHeaders(const TextDict& fixed, const std::string& token, const std::string& sign,
                                   const std::string& userAgent);
// The body of an HTTP or transport failure: trimmed, and deciphered when it is Base64 and deciphers.
std::string ErrorBody(const engine::http::Response& response, IQMRequest& client);
// The reply as JSON text: the trimmed body through the client's Decrypt, or the trimmed body itself
// when it does not decipher.
std::string ReplyText(const std::string& body, IQMRequest& client);
// Whether the weak-network wait applies now (configuration switch; off without a configuration).
bool WeakNetwork();
// Milliseconds on the runtime's steady counter.
std::int64_t SteadyMillis(engine::Runtime& rt);
// Milliseconds from 1970-01-01 00:00:00 local wall time to now on the runtime's clock.
std::int64_t LocalMillis(engine::Runtime& rt);
// The user-agent text of the Java side.
std::string UserAgent();
// The account token (OxaNet::token).
const std::string& Token();
// An info line whose text (with redacted copies, costly to make) is built only when someone receives it.
template <class MakeText> void InfoLine(MakeText&& make) {
    if (engine::Log::Passes(engine::LogType::Info)) engine::Log::Info(make());
}

} // namespace request_detail

template <class T> class QMRequestMgr : public engine::Component, public IQMRequest {
  public:
    template <class R> using RequestComplete = std::function<void(bool success, R response)>;
    using QualityReportDelegate = QM::QualityReportDelegate;

    static constexpr const char* Authorization = "Authorization";
    static constexpr const char* HEARDER_SIGN = "sign";
    static constexpr const char* HEARDER_USER_AGENT = "User-Agent";
    static constexpr const char* METHOD_GET = "GET";
    static constexpr const char* METHOD_POST = "POST";
    static constexpr const char* SYMBOL_EQUAL = "=";
    static constexpr const char* SYMBOL_AND = "&";
    static constexpr const char* REPORT_URL = "url_adress";
    static constexpr const char* REPORT_CODE = "response_code";
    static constexpr const char* REPORT_TIME = "response_time";
    static constexpr const char* REPORT_RESULT = "status_result";
    static constexpr const char* REPORT_MSG = "status_msg";
    static constexpr const char* NotReachable = "NotReachable";

    // The one client of type T: set when the component is created, cleared when it is destroyed.
    static inline engine::Ref<T> Instance;

    // The client's fixed request headers, in insertion order; filled by Init.
    TextDict HeaderDict;
    // Receives one quality report per finished request; none by default.
    std::shared_ptr<QualityReportDelegate> reportDelegate;
    // Time-out of every request, connecting included (tests shorten it).
    double timeoutSeconds = request_detail::kTimeoutSeconds;

    // Starts the request routine and returns at once (a request made without network has already called
    // back when this returns). `data` is the request record or null, `api` the path after the base
    // address. The record is written by its static type Q.
    template <class R, class Q = BaseRequest>
    engine::RoutineHandle StartRequest(std::shared_ptr<Q> data, std::string api,
                                       RequestComplete<R> requestDelegate, std::string method = METHOD_POST) {
        if (!IsLive()) {
            // A routine cannot run on a stopped client; the caller still gets its one callback.
            engine::Log::Warning("QMSDK请求未发出: 客户端未激活 " + request_detail::RedactUrl(api));
            R response{};
            response.code = request_detail::kTransportCode;
            response.msg = "request client not active";
            if (requestDelegate) requestDelegate(false, std::move(response));
            return {};
        }
        return StartRoutine(
            Request<R, Q>(std::move(data), std::move(api), std::move(requestDelegate), std::move(method)));
    }

    // A request without a record: no body, an empty signature.
    template <class R>
    engine::RoutineHandle StartRequest(std::nullptr_t, std::string api, RequestComplete<R> requestDelegate,
                                       std::string method = METHOD_POST) {
        return StartRequest<R, BaseRequest>(std::shared_ptr<BaseRequest>(), std::move(api),
                                            std::move(requestDelegate), std::move(method));
    }

    // The request routine, not started.
    template <class R, class Q = BaseRequest>
    engine::Routine Request(std::shared_ptr<Q> data, std::string api, RequestComplete<R> requestDelegate,
                            std::string method) {
        static_assert(std::is_base_of_v<BaseResponse, R>, "a reply record derives BaseResponse");
        engine::Runtime& rt = GetRuntime();

        // 1. Reachability.
        if (!rt.GetNetwork().IsReachable()) {
            R response{};
            response.code = request_detail::kNoNetworkCode;
            response.msg = NotReachable;
            if (requestDelegate) requestDelegate(false, std::move(response));
            co_return;
        }

        // 2. The report starts with the address.
        TextDict report;
        const std::string base = GetUrl();
        report.Set(REPORT_URL, request_detail::RedactUrl(base + api)); // secrets of the query masked

        // 3. The request.
        std::string requestJson = "null";
        std::string sign;
        engine::http::Request request;
        if (data) {
            requestJson = JsonOut::Text(*data);
            if (method == METHOD_GET) {
                QueryOut query;
                data->WriteQuery(query);
                sign = StringCategory::MD5(query.Text());
                request = SpawWebRequest(base + api + query.Text(), METHOD_GET);
                request_detail::InfoLine(
                    [&] { return "QMSDK请求:" + request_detail::RedactUrl(request.url); });
            } else {
                request = SpawWebRequest(base + api, method);
                sign = StringCategory::MD5(requestJson);
                request_detail::InfoLine([&] {
                    return "QMSDK请求:" + request_detail::RedactUrl(request.url) +
                           "  body:" + request_detail::RedactJson(requestJson);
                });
            }
        } else {
            request = SpawWebRequest(base + api, method);
            request_detail::InfoLine([&] { return "QMSDK请求:" + request_detail::RedactUrl(request.url); });
        }

        // 4. Headers (the token is read now, never logged).
        const std::string userAgent = request_detail::UserAgent();
        request.headers = request_detail::BuildHeaders(HeaderDict, request_detail::Token(), sign, userAgent);
        engine::Log::Info("...User-Agent:" + userAgent);

        // The body is enciphered last, so that a cipher failure is reported like a failed transfer.
        std::optional<std::string> refused;
        if (data && method != METHOD_GET) {
            try {
                request.body = Encrypt(requestJson);
            } catch (const std::exception& e) {
                refused = std::string("request not enciphered: ") + e.what();
            }
        }
        if (!refused && !request_detail::IsAllowedUrl(request.url))
            refused = "plain HTTP is allowed only for loopback addresses";

        // 6.-8. Start time, weak-network wait, send.
        const std::int64_t start = request_detail::SteadyMillis(rt);
        if (request_detail::WeakNetwork()) {
            engine::WaitRealtime weakWait(request_detail::kWeakNetworkWaitSeconds);
            co_await weakWait;
        }
        engine::http::Response response;
        if (refused) {
            response.transportError = true;
            response.error = *refused;
        } else {
            co_await engine::http::Fetch(rt.Http(), request, response);
        }

        // 9. Response time.
        report.Set(REPORT_TIME, std::to_string(request_detail::SteadyMillis(rt) - start));

        if (!response.Ok()) {
            // 10. Transport failure or HTTP error.
            R record{};
            record.code = response.status > 0 ? response.status : request_detail::kTransportCode;
            const std::string body = request_detail::ErrorBody(response, *this);
            const std::string platformError =
                response.error.empty() ? request_detail::StatusText(response.status) : response.error;
            record.msg = body.empty() ? platformError : body;
            engine::Log::Error(request_detail::RedactUrl(request.url));
            request_detail::InfoLine([&] {
                return "<color=red>QMSDK服务器报错=>" + request_detail::RedactUrl(api) + ":" + platformError +
                       "</color>----------" + request_detail::RedactJson(requestJson);
            });
            request_detail::InfoLine(
                [&] { return "<color=red>QMSDK报错详情:" + request_detail::RedactJson(body) + "</color>"; });
            report.Set(REPORT_CODE, std::to_string(record.code));
            report.Set(REPORT_RESULT, "0");
            report.Set(REPORT_MSG, record.msg);
            if (requestDelegate) requestDelegate(false, std::move(record));
        } else if (requestDelegate) {
            // 11. A reply.
            const std::string text = request_detail::ReplyText(response.body, *this);
            R record{};
            bool readable = false;
            try {
                const nlohmann::json json = nlohmann::json::parse(text);
                if (json.is_object()) {
                    engine::json::ReadJson(json, record, engine::json::Names::IgnoreCase);
                    readable = true;
                }
            } catch (const std::exception&) {
                readable = false;
            }
            if (!readable) {
                record = R{};
                record.code = request_detail::kBadReplyCode;
                record.msg = request_detail::kBadReply;
                request_detail::InfoLine([&] {
                    return "<color=red>QMSDK服务器报错=>:" + request_detail::RedactJson(text) + "</color>";
                });
                request_detail::InfoLine([&] {
                    return "<color=red>请求接口=>" + request_detail::RedactUrl(request.url) + "</color>";
                });
                report.Set(REPORT_RESULT, "0");
                report.Set(REPORT_MSG, record.msg);
                report.Set(REPORT_CODE, std::to_string(record.code));
                requestDelegate(false, std::move(record));
            } else if (record.code != 0) {
                request_detail::InfoLine([&] {
                    return "<color=red>QMSDK服务器报错=>:" + request_detail::RedactJson(text) + "</color>";
                });
                request_detail::InfoLine([&] {
                    return "<color=red>请求接口=>" + request_detail::RedactUrl(request.url) + "</color>";
                });
                report.Set(REPORT_RESULT, "0");
                report.Set(REPORT_MSG, record.msg);
                report.Set(REPORT_CODE, std::to_string(record.code));
                requestDelegate(false, std::move(record));
            } else {
                request_detail::InfoLine(
                    [&] { return "QMSDK服务器返回:" + request_detail::RedactJson(text); });
                report.Set(REPORT_RESULT, "1");
                report.Set(REPORT_CODE, std::to_string(record.code));
                requestDelegate(true, std::move(record));
            }
        }

        // 12. The quality report.
        if (reportDelegate) reportDelegate->OnReportCreated(report);
    }

    // The platform request for a URL and a method, with the pipeline's time-out.
    engine::http::Request SpawWebRequest(const std::string& url, const std::string& method) const {
        engine::http::Request request;
        request.url = url;
        request.method = method;
        request.timeoutSeconds = timeoutSeconds;
        return request;
    }

    // Milliseconds from 1970-01-01 00:00:00 local wall time to now; only differences are meaningful.
    std::int64_t GetTimeStamp() { return request_detail::LocalMillis(GetRuntime()); }

  protected:
    // Creation: the client becomes Instance, then fills its headers.
    void Wake() override {
        Instance.Reset(static_cast<T*>(this));
        Init();
    }
    void OnDestroy() override {
        if (Instance.Get() == static_cast<T*>(this)) Instance.Reset(nullptr);
    }
};

} // namespace QM
