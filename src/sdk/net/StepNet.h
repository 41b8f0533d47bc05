#pragma once
// Client of the activation-step server: reports attribution steps (login, main screen, first reward,
// first video, second day, ...), each once per install. A step goes out as a plain GET to
// stepUrl + "/api/v1/cb/activated?" + the ActivatedRequest query; the reply counts only as success
// (code 0) or failure.
//
// Once-only marker: the preference "<app key><event type>" (abc6, abc-1) holds 1 after a successful
// report; while it exists the step sends nothing. Nothing is stored on failure, so the next call sends
// again; two calls made before the first reply both send. A new app key reports every step again.
//
// One instance, a component of the SDK's persistent network object, reachable as `Instance` (the request
// pipeline's). It has no quality-report hook. Main thread only.
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/QMRequestMgr.h"
#include "sdk/net/account/ActivatedRequest.h"

#include <memory>
#include <string>

namespace QM {

class StepNet : public QMRequestMgr<StepNet> {
    ENGINE_COMPONENT(StepNet)

  public:
    // Where the device facts and the SDK versions of every report come from.
    class StepNetDelegate {
      public:
        virtual ~StepNetDelegate() = default;
        virtual DeviceInfo GetDeviceInfo() = 0;
        virtual std::string GetSDKVersion() = 0;
        virtual std::string GetSDKVersionCode() = 0;
    };

    static constexpr const char* API_ACTIVATED = "/api/v1/cb/activated?";

    // The delegate; while none is set every read logs the error "请先设置 StepNet.stepDelegate".
    std::shared_ptr<StepNetDelegate> stepDelegate() const;
    void stepDelegate(std::shared_ptr<StepNetDelegate> value) { _netDelegate = std::move(value); }

    // Headers "Content-Type", "productversionname", "productversioncode" and "channel".
    void Init() override;
    // No cipher: both return the text unchanged.
    std::string Encrypt(const std::string& input) override { return input; }
    std::string Decrypt(const std::string& input) override { return input; }
    // The configuration's stepUrl (empty without a configuration).
    std::string GetUrl() override;

    // Reports one step unless its once-only marker exists. No callback: the caller learns nothing of the
    // outcome. Without a delegate (or a configuration) nothing is sent.
    void TrackActivated(int eventType);

    // The once-only marker of a step under an app key: the key followed by the type in decimal.
    static std::string ReportedKey(const std::string& appKey, int eventType);
    // A MAC stored without separators, with ":" before every even position but the first.
    static std::string FormatMac(const std::string& mac);

  private:
    std::shared_ptr<StepNetDelegate> _netDelegate;
};

} // namespace QM
