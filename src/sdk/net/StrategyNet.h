#pragma once
// Client of the strategy server: the A/B experiment configuration ("/gateway/open/api/v1/ab/expt") and
// the fine-grained configuration ("/gateway/open/api/v1/ab/met") of one or more business codes. Both
// are POSTs of a StrategyBody to strategyUrl through the request pipeline; the payload inside it
// (StrategyDataBody) is DES-enciphered under the key text and signed, and the answer's configuration
// comes back enciphered the same way. The pipeline's own cipher is the identity.
//
// Headers: "Content-Type" and "Authorization" = "Basic " + Base64(app key ":" app token). Key text: the
// first 8 characters of Md5Hex(app token + Md5Hex(strategy salt)). App key, token and salt come from
// QMConfig. The payload is built by the first request and reused by every later one (device facts of
// the first request; bizData pairs stay); a request sets only its business codes and adds its bizData.
// Its model and os_version_name are the runtime's device model and operating system (engine::Application);
// the other device facts come from the delegate.
//
// An answer "has data" when its data record holds a configuration text that deciphers and reads as
// StrategyListData; the configuration handed on is then that text, otherwise "{}". The answer's inner
// sign and handle type are not checked.
//
//  - startAB sends both requests at once and hands the A/B answer to the Java side's startAB, the
//    fine-grained answer to its startFine followed by startAB("{}"), whatever order they arrive in. The
//    callback runs only for a fine-grained answer with data, with the values as they arrived.
//  - FetchStrategy asks the A/B path and, when that fails or has no data, the fine-grained path; the
//    callback gets (true, items) with every value cleaned (quotes around it and backslashes in it
//    removed), or (false, none) when neither path has data. Only the code "outAppController" reaches
//    the Java side.
//
// Without a delegate nothing is sent: the error "请先设置 StrategyNet.strategyDelegate" is logged,
// FetchStrategy calls back (false, none) and startAB calls nothing at all. A payload that cannot be
// enciphered (no configuration when the client was created) fails like a request that found no network. The
// payload, the token, the salt, the key text and the Authorization value are never logged.
//
// One instance, a component of the SDK's persistent network object (`Instance` is the pipeline's).
// Main thread only.
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/Endpoints.h"
#include "sdk/net/NetDelegate.h"
#include "sdk/net/QMRequestMgr.h"
#include "sdk/net/TextDict.h"
#include "sdk/net/strategy/StrategyBody.h"
#include "sdk/net/strategy/StrategyDataBody.h"
#include "sdk/net/strategy/StrategyItem.h"
#include "sdk/net/strategy/StrategyListData.h"
#include "sdk/net/strategy/StrategyResponse.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM {

class StrategyNet : public QMRequestMgr<StrategyNet> {
    ENGINE_COMPONENT(StrategyNet)

  public:
    // Where the device facts and the SDK version of the payload come from.
    class StrategyNetDelegate {
      public:
        virtual ~StrategyNetDelegate() = default;
        virtual DeviceInfo GetDeviceInfo() = 0;
        virtual std::string GetSDKVersion() = 0;
        virtual std::string GetSDKVersionCode() = 0;
    };

    using FetchStrategyComplete = NetDelegate::FetchStrategyComplete;

    static constexpr const char* API_EXPT = Endpoints::API_STRATEGY_EXPT;
    static constexpr const char* API_MET = Endpoints::API_STRATEGY_MET;

    // Set by the login bootstrap right after creation.
    std::shared_ptr<StrategyNetDelegate> strategyDelegate;

    // The headers and the key text, from the configuration (an empty key text without one).
    void Init() override;
    // The payload is enciphered inside the record: the pipeline sends and reads plain JSON.
    std::string Encrypt(const std::string& input) override { return input; }
    std::string Decrypt(const std::string& input) override { return input; }
    // The configuration's strategyUrl (empty without a configuration).
    std::string GetUrl() override;

    void startAB(const std::string& businessCode, const std::optional<TextDict>& bizData,
                 FetchStrategyComplete fetchStrategyComplete);
    void FetchStrategy(const std::string& businessCode, const std::optional<TextDict>& bizData,
                       FetchStrategyComplete fetchStrategyComplete);

    // The 8-character DES key text of a token and a salt.
    static std::string KeyText(const std::string& appToken, const std::string& salt);
    // A value without the double quotes around it and without backslashes.
    static std::string CleanValue(const std::string& value);

  private:
    // A configuration that deciphered and read as StrategyListData.
    struct Configuration {
        std::string text;
        StrategyListData list;
    };

    // The delegate, logging the wiring error when there is none.
    std::shared_ptr<StrategyNetDelegate> Delegate() const;
    // The request record for this call (the payload built first when needed); null, with an error
    // logged, when the payload cannot be enciphered.
    std::shared_ptr<StrategyBody> CreateRequest(const std::string& businessCode,
                                                const std::optional<TextDict>& bizData,
                                                StrategyNetDelegate& delegate);
    void BuildPayload(StrategyNetDelegate& delegate);
    // Sends `body` to `api`; a null body answers at once with a failure.
    void Send(const char* api, std::shared_ptr<StrategyBody> body,
              RequestComplete<StrategyResponse> complete);
    std::optional<Configuration> ReadConfiguration(const StrategyResponse& reply) const;

    void OnStartABExpt(bool success, const StrategyResponse& reply);
    void OnStartABMet(bool success, const StrategyResponse& reply, const FetchStrategyComplete& complete);
    // One FetchStrategy answer, of the A/B path or of the fine-grained one.
    void OnFetch(bool abReply, bool success, const StrategyResponse& reply, const std::string& businessCode,
                 std::shared_ptr<StrategyBody> body, FetchStrategyComplete complete);

    std::string keyText_;
    std::shared_ptr<StrategyDataBody> strategyBody;
};

} // namespace QM
