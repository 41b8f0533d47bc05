/*
 * Reports a step by checking its marker in the preferences, filling an ActivatedRequest from the
 * configuration, the delegate and the device, and sending it through StartRequest. The marker is
 * written only in the reply callback, so the send and the note that it succeeded are two separate
 * moments. Init fills the HeaderDict that goes with the client's requests, while TrackActivated
 * reads the configuration anew on each call.
 */
#include "sdk/net/StepNet.h"

#include "engine/core/Runtime.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "sdk/ads/Utils.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/DeviceUtil.h"
#include "sdk/net/BaseResponse.h"

#include <utility>

namespace QM {

namespace {

constexpr const char* kNoDelegate = "请先设置 StepNet.stepDelegate";
constexpr const char* kMask = "***";

} // namespace

std::shared_ptr<StepNet::StepNetDelegate> StepNet::stepDelegate() const {
    if (!_netDelegate) engine::Log::Error(kNoDelegate);
    return _netDelegate;
}

void StepNet::Init() {
    HeaderDict.Set("Content-Type", "application/json");
    HeaderDict.Set("productversionname", DeviceUtil::GetVersionName());
    HeaderDict.Set("productversioncode", std::to_string(DeviceUtil::GetVersionCode()));
    HeaderDict.Set("channel", Vel::Lumo::Utils::GetChannelName());
}

std::string StepNet::GetUrl() {
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    return config ? config->stepUrl : std::string();
}

std::string StepNet::ReportedKey(const std::string& appKey, int eventType) {
    return appKey + std::to_string(eventType);
}

// "a1b2c3" becomes "a1:b2:c3": a colon goes in before index 2 and index 4. An empty text stays
// empty, which the log line in TrackActivated relies on to tell that there is no MAC.
std::string StepNet::FormatMac(const std::string& mac) {
    std::string out;
    out.reserve(mac.size() + mac.size() / 2);
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i > 0 && i % 2 == 0) out.push_back(':');
        out.push_back(mac[i]);
    }
    return out;
}

void StepNet::TrackActivated(int eventType) {
    engine::Log::Info("StepNet TrackActivated " + std::to_string(eventType));
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    if (!config) return; // the configuration logged why it cannot be read
    const std::string key = ReportedKey(config->basicsConfig.appKey, eventType);
    // Tested before the delegate is read, so a step already reported returns without logging the
    // missing-delegate error.
    if (GetRuntime().Prefs().HasKey(key)) return;

    std::shared_ptr<StepNetDelegate> delegate = stepDelegate();
    if (!delegate) return; // no device record to build the request from

    const DeviceInfo device = delegate->GetDeviceInfo();
    auto request = std::make_shared<ActivatedRequest>();
    request->appkey = config->basicsConfig.appKey;
    request->source = Vel::Lumo::Utils::GetChannelName();
    request->androidid = device.androidId;
    request->mac = FormatMac(device.mac);
    request->eventType = eventType;
    request->imei = device.imei;
    request->oaId = device.oaid;
    request->sdkVersionCode = delegate->GetSDKVersionCode();
    request->sdkVersionName = delegate->GetSDKVersion();
    request->productVersionCode = DeviceUtil::GetVersionCode();
    request->productVersionName = DeviceUtil::GetVersionName();
    // The MAC identifies the device: the log only tells whether there is one.
    engine::Log::Info(std::string("...MAC:") + (request->mac.empty() ? "" : kMask));

    // The reply comes later, so the callback reaches the component through a Ref and tests it for
    // null. It holds its own copy of the key, so the marker lands under the key tested above even
    // if the configuration changes meanwhile.
    engine::Ref<StepNet> self(this);
    StartRequest<BaseResponse>(
        std::move(request), API_ACTIVATED,
        [self, key](bool success, BaseResponse) {
            if (!success) return; // the step stays open for the next call
            if (StepNet* net = self.Get()) net->GetRuntime().Prefs().SetInt(key, 1);
        },
        METHOD_GET);
}

} // namespace QM
