#pragma once
// The child "ImpController" of the ad bridge: opens the Java ad class and receives the Java side's ad
// messages sent to its object's name, running the callbacks the bridge's components stored.
//
// Show and native-view callbacks are kept per ad id (a new request for an ad id replaces that id's
// callbacks), so the answers for one ad reach only the caller of that ad; banner requests share the
// native-view callbacks of their ad id. The load listeners are multicast: every listener added so far
// runs for every load message, whatever ad id it was added for. Click, app-wall, channel, OAID and
// business callbacks are single slots, replaced by each writer. A message that finds no callback is
// dropped; nothing is cleared after a message.
#include "sdk/ads/ADDelegate.h"
#include "sdk/ads/BaseController.h"
#include "sdk/ads/CommonDelegate.h"

#include <map>
#include <string>
#include <vector>

namespace engine::java {
class Bridge;
}

namespace Vel::Native {

class ImpController : public BaseController<ImpController> {
    ENGINE_COMPONENT(ImpController)

  public:
    static constexpr const char* kObjectName = "ImpController";
    static constexpr const char* AD_CONTROLLER_PATH = "com.lumo3d.player.lumo";

    // How an ad request can go out: no runtime or no Java side attached; a side but no controller or
    // no open ad class; or the ad class open on the controller.
    enum class Route { NoJavaSide, ClassClosed, Open };
    static Route CurrentRoute();
    // The bridge with the ad class open through the live controller, or null.
    static engine::java::Bridge* OpenClass();
    // The bridge after opening the ad class when it is not open yet (recorded on the controller when
    // there is one); null without a runtime, a Java side, or when the class does not open.
    static engine::java::Bridge* OpenClassFirst();

    // The bridge through which the Java class was opened; null until opened.
    engine::java::Bridge* AndroidAdUtils = nullptr;

    // With a Java side attached, opens AD_CONTROLLER_PATH into AndroidAdUtils; otherwise leaves it null.
    void StartInit();
    // True while the Java class is open on the attached side through this controller.
    bool HasClassOpen() const;

    // Writers of the callbacks.
    void AddLoadListeners(Lumo::ADDelegate::DidLoaded didLoaded, Lumo::ADDelegate::DidLoadFail didLoadFail);
    void SetShowCallbacks(const std::string& adId, Lumo::ADDelegate::DidShow didShow,
                          Lumo::ADDelegate::DidFail didFail, Lumo::ADDelegate::DidReward didReward,
                          Lumo::ADDelegate::DidHide didHide, Lumo::ADDelegate::DidClick didClick);
    void SetViewCallbacks(const std::string& adId, Lumo::ADDelegate::DidShow didShow,
                          Lumo::ADDelegate::DidFail didFail, Lumo::ADDelegate::DidHide didHide,
                          Lumo::ADDelegate::DidClick didClick);
    // A banner replaces the show, fail and hide callbacks of its ad id's native view (the click stays).
    void SetBannerCallbacks(const std::string& adId, Lumo::ADDelegate::DidShow didShow,
                            Lumo::ADDelegate::DidFail didFail, Lumo::ADDelegate::DidHide didHide);

    // Single slots.
    Lumo::CommonDelegate::DidSuccess clickDidSuccess;
    Lumo::CommonDelegate::DidFail clickDidFail;
    Lumo::ADDelegate::DidFail wallDidFailDelegate;
    Lumo::ADDelegate::DidShow wallDidShowDelegate;
    Lumo::ADDelegate::DidReward wallDidRewardDelegate;
    Lumo::ADDelegate::DidHide wallDidHideDelegate;
    Lumo::CommonDelegate::DidResult channelDidResult;
    Lumo::CommonDelegate::DidResult oaIdDidResult;
    Lumo::CommonDelegate::DidResult businessDidResult;

    // The Java side's messages; false for a method this controller does not know.
    bool OnMessage(const std::string& method, const std::string& text);

  protected:
    // Registers the receiver for the messages sent to this object's name.
    void Wake() override;

  private:
    struct ShowCallbacks {
        Lumo::ADDelegate::DidFail fail;
        Lumo::ADDelegate::DidShow show;
        Lumo::ADDelegate::DidReward reward;
        Lumo::ADDelegate::DidHide hide;
        Lumo::ADDelegate::DidClick click;
    };
    struct ViewCallbacks {
        Lumo::ADDelegate::DidFail fail;
        Lumo::ADDelegate::DidShow show;
        Lumo::ADDelegate::DidHide hide;
        Lumo::ADDelegate::DidClick click;
    };

    void RegisterReceiver();
    // Runs `pick` of the ad id's stored callbacks when both are there.
    template <class Map, class Member> static void RunFor(Map& map, const std::string& adId, Member member);

    std::vector<Lumo::ADDelegate::DidLoaded> mixtureDidLoadedDelegate;
    std::vector<Lumo::ADDelegate::DidLoadFail> mixtureDidLoadFailDelegate;
    std::map<std::string, ShowCallbacks, std::less<>> shows_;
    std::map<std::string, ViewCallbacks, std::less<>> views_;
    // The component the receiver was registered for (a copy made by cloning registers its own).
    const ImpController* receiverFor_ = nullptr;
};

} // namespace Vel::Native
