#pragma once
// The SDK's video-ad orchestration on top of the ad bridge, plus one device query (GetMac).
//
// Preloading. The Java side tells, per ad id, which mediation unit stands behind it and on which
// occasions the unit may be preloaded (the business configuration, a JSON array of BusinessResult). An
// ad id maps to the first entry, in array order, whose adId occurs within it. PreloadAd(type) preloads
// every unit whose preloadNew contains type + 1 ("1" at start, "3" when the network comes back). Each
// unit is idle, loading (first attempt or retry) or cached; one pair of load handlers, registered with
// the bridge's controller once, moves it along. A failed first attempt is retried once when preloadNew
// contains "4"; a failed retry leaves the unit idle until the next PreloadAd. The configuration is asked
// for on the first PreloadAd; its arrival (and every later one) preloads for the occasion of the last
// request made with the network up.
//
// Showing. ShowMixtureAdByClient shows an ad id once at a time (a request is ignored while an earlier one
// of the id waits for its show, fail or hide message), from a cached unit when there is one, with an optional
// loading overlay the user may cancel. Each request keeps its own state; a new request for the same id
// replaces it (the bridge keeps one set of callbacks per id), and requests for different ids share nothing. A
// request ends at its fail or hide message, a user cancel, or after kShowTimeoutSeconds of unscaled time
// without any message; a cancel and a give-up also ask the Java side to cancel the ad. A request runs at
// most one of didFail and didHide, its ad id is free again before that callback runs (a caller may retry
// from it), and after its end its later messages run no callback and track nothing. With a non-empty event
// name the end is tracked as eventName + "_adfinish" with "result" "1" (closed after showing), "2" (closed
// unshown) or "0" (failed or timed out). A close after a show without failure adds one watched video
// (QMGlobalData::CurAdsNum) when a reward callback was given; the first close message of the install, of any
// ad, reports activation step 2002.
//
// Every call needs a bridge component: without one an ad request fails at once, as without a Java side,
// leaving the cache and the overlay alone.
// The state belongs to the live runtime; a new runtime starts it empty. Main thread only.
#include "sdk/ads/ADDelegate.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vel::Lumo {
class MixtureAd;
class Utils;
} // namespace Vel::Lumo

namespace QM {

class VELCategory {
  public:
    VELCategory() = delete;

    // One entry of the business configuration (JSON member names as here; all texts).
    struct BusinessResult {
        std::string adId;
        // The mediation unit to preload.
        std::string adUnitId;
        // Read, not used.
        std::string preload;
        // The occasions, as digits tested by substring ("1,3,4").
        std::string preloadNew;
        bool operator==(const BusinessResult&) const = default;
    };

    // A request without any message for this long (unscaled seconds) is given up as failed.
    static constexpr double kShowTimeoutSeconds = 60;

    // getMac() of the Java ad class; empty without a Java side, an open class or a component.
    static std::string GetMac(Vel::Lumo::Utils* utils);

    // Preloads every configured unit that occasion `type` allows (0 at start, 2 when the network comes
    // back). Without network it only logs and tracks "ad_request_nonetwork". The preloads go through the
    // bridge's own rewarded-video component.
    static void PreloadAd(Vel::Lumo::MixtureAd* mixtureAd, int type);

    // Shows the ad id for a caller (see above). Rewarded callers pass didReward (never run: the reward
    // message runs didShow again) and showLoading; interstitial callers pass didClick instead. Absent
    // callbacks are skipped.
    static void ShowMixtureAdByClient(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId,
                                      Vel::Lumo::ADDelegate::DidShow didShow,
                                      Vel::Lumo::ADDelegate::DidFail didFail,
                                      Vel::Lumo::ADDelegate::DidReward didReward,
                                      Vel::Lumo::ADDelegate::DidHide didHide,
                                      Vel::Lumo::ADDelegate::DidClick didClick, bool showLoading,
                                      const std::string& eventName);
    // When the ad id waits for its first show message: forgets it (a new request is accepted) and asks
    // the Java side to cancel it. Otherwise nothing. Messages that still come run the request's handlers.
    static void CancelMixtureAdByClient(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId);
    // Does nothing: preloading follows the business configuration.
    static void PreloadByClient(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId);

    // The unit of the ad id's entry; empty without configuration or entry.
    static std::string GetAdUnitId(const std::string& adId);
    // Whether the ad id's unit may be preloaded for occasion `type` now; logs the answer.
    static bool NeedLoadAdUnitId(const std::string& adId, int type);
    // Asks the bridge for the business configuration (nothing without a Java side). The bridge answers
    // at once with none; with `retry` that asks once more, leaving a receiver without retry for the
    // Java side's BusinessCallback.
    static void GetBusinessResult(bool retry);
    // Retries the failed first preload of the ad id's unit when its entry allows it.
    static void PreloadAdRetry(const std::string& adId, const std::string& adUnitId);
    // True when the ad id's entry has "4" in preloadNew; logs why not otherwise.
    static bool NeedPreloadAdRetry(const std::string& adId);
    // When the ad id's unit is cached: takes it out of the cache and returns true.
    static bool HasAdCache(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId);
    // Takes the ad id's unit out of the cache when it is there.
    static void RemoveAdCache(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId);
    // Logs "VEL " + msg.
    static void VelLog(const std::string& msg);

    // Read-only views of the state.
    // Ad ids whose request waits for its first show message.
    static std::set<std::string> adLoading();
    // Units being preloaded (first attempt or retry), and units preloaded and not yet used by a show.
    static std::set<std::string> adPreloading();
    static std::set<std::string> adCache();
    // The configuration in force; null until one has arrived.
    static std::shared_ptr<const std::vector<BusinessResult>> businessResultArray();
    // The occasion of the last preload request made with the network up (0 at first).
    static int cachePreloadAdType();
};

} // namespace QM
