#pragma once
// Device and configuration queries of the ad bridge, answered by the Java ad class. The static queries
// open the class first when it is not open yet; the others need it opened by the bridge's controller and
// answer as listed when it is not.
#include "engine/core/Component.h"
#include "sdk/ads/CommonDelegate.h"

#include <optional>
#include <string>

namespace Vel::Lumo {

class Utils : public engine::Component {
    ENGINE_COMPONENT(Utils)

  public:
    // getUserAgent() / getChannelName(); empty without a Java side or when the class cannot be opened.
    static std::string GetUserAgent();
    static std::string GetChannelName();
    // startAB(config), startFine(config), openAd(), closeAd(); nothing without a Java side.
    static void startAB(const std::string& config);
    static void startFine(const std::string& config);
    static void OpenAd();
    static void CloseAd();

    // getIMEI(), getCountry(); null when the class is not open.
    std::optional<std::string> GetIMEI();
    std::optional<std::string> GetCountry();
    // getAndroidId(); when the class is not open, the text under the preference "yuan" (empty when
    // absent), logging only whether one exists.
    std::string GetAndroidId();
    // isVpn() ... isAgency(); false when the class is not open.
    bool IsVpn();
    bool IsRoot();
    bool IsDebug();
    bool IsAgency();
    // Stores didResult as the OAID callback and calls getOaId(); the OaId message answers. Without a Java
    // side the callback runs with null at once; with the class not open it is only stored.
    void GetOaId(CommonDelegate::DidResult didResult);
    // Stores didResult as the business-configuration callback and runs it with null at once; a later
    // BusinessCallback message runs it again with the configuration.
    void GetBusinessResult(CommonDelegate::DidResult didResult);
    // requestPermissions(); nothing when the class is not open.
    void RequestPermissions();
};

} // namespace Vel::Lumo
