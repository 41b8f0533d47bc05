#include "sdk/ads/VELCategory.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/io/JsonFields.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "sdk/ads/EventTrackCategory.h"
#include "sdk/ads/ImpController.h"
#include "sdk/ads/MixtureAd.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/Utils.h"
#include "sdk/core/QMArchiveManager.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/StepNet.h"
#include "sdk/ui/QMLoadingView.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <utility>

namespace QM {

using Vel::Lumo::ADDelegate;
using Vel::Native::ImpController;

void ReadFields(engine::json::Fields& f, VELCategory::BusinessResult& r) {
    f.Read("adId", r.adId)
        .Read("adUnitId", r.adUnitId)
        .Read("preload", r.preload)
        .Read("preloadNew", r.preloadNew);
}

namespace {

// The occasion whose allowance lets a failed first preload be tried once more.
constexpr const char* kRetryOccasion = "4";
// Activation step of the first closed ad of the install.
constexpr int kFirstVideoStep = 2002;

enum class UnitState { Idle, Loading, Retrying, Cached };

// One show request, from ShowMixtureAdByClient to its end.
struct ShowCall {
    std::string adId;
    ADDelegate::DidShow didShow;
    ADDelegate::DidFail didFail;
    ADDelegate::DidHide didHide;
    ADDelegate::DidClick didClick;
    // A reward callback was given: a close after a show counts as a watched video.
    bool hasReward = false;
    bool showLoading = false;
    std::string eventName;
    // Unscaled time after which a request without any message is given up.
    double deadline = 0;
    // Some message of the ad has arrived.
    bool heard = false;
    bool shown = false;
    // Failed, hidden, cancelled or timed out: later messages only log.
    bool ended = false;
};

struct State {
    std::map<std::string, UnitState> units;
    std::shared_ptr<const std::vector<VELCategory::BusinessResult>> businessResultArray;
    int cachePreloadAdType = 0;
    // The controller the load handlers were registered with.
    engine::Ref<ImpController> handlersFor;
    // The live request of each ad id (until it ends or is cancelled by a caller). The id is loading while
    // its request has not shown.
    std::map<std::string, std::shared_ptr<ShowCall>> calls;
    // The request whose overlay is up.
    std::weak_ptr<ShowCall> overlayOwner;
};

void CheckDeadlines();

// The state of the live runtime: a runtime that has not seen it yet starts it empty, with a frame hook
// that gives up requests that got no message in time.
State& S() {
    static State state;
    static std::weak_ptr<const void> owner;
    engine::Runtime* rt = engine::Runtime::Current();
    if (rt && !engine::Runtime::IsCurrent(owner)) {
        state = State{};
        owner = rt->Token();
        rt->AddFrameHook(engine::FramePhase::Input, [] { CheckDeadlines(); });
    }
    return state;
}

UnitState StateOf(const std::string& unit) {
    const auto& units = S().units;
    auto it = units.find(unit);
    return it == units.end() ? UnitState::Idle : it->second;
}

void SetState(const std::string& unit, UnitState state) {
    if (unit.empty()) return;
    if (state == UnitState::Idle)
        S().units.erase(unit);
    else
        S().units[unit] = state;
}

// The entry an ad id maps to: the first whose adId occurs within the ad id.
const VELCategory::BusinessResult* EntryOf(const std::string& adId) {
    const auto& array = S().businessResultArray;
    if (!array) return nullptr;
    for (const auto& entry : *array)
        if (adId.find(entry.adId) != std::string::npos) return &entry;
    return nullptr;
}

std::string PreloadNewOf(const std::string& adId) {
    const VELCategory::BusinessResult* entry = EntryOf(adId);
    return entry ? entry->preloadNew : std::string();
}

bool NetworkReachable() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt && rt->GetNetwork().IsReachable();
}

bool JavaSideAttached() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt && rt->Java().IsAttached();
}

// ---- preloading ----

void OnLoaded(const std::string& adId) {
    const std::string unit = VELCategory::GetAdUnitId(adId);
    if (unit.empty()) return; // not a configured ad: nothing to keep
    const bool retried = StateOf(unit) == UnitState::Retrying;
    SetState(unit, UnitState::Cached);
    VELCategory::VelLog(std::string(retried ? "Retry " : "") + "PreloadMixtureAd Success:" + unit + " " +
                        adId);
}

void OnLoadFailed(const std::string& adId) {
    const std::string unit = VELCategory::GetAdUnitId(adId);
    const UnitState state = StateOf(unit);
    // Only a load this orchestration has under way has anything to go on.
    if (state == UnitState::Loading) {
        SetState(unit, UnitState::Idle);
        VELCategory::VelLog("PreloadMixtureAd Failure:" + unit + " " + adId);
        VELCategory::PreloadAdRetry(adId, unit);
    } else if (state == UnitState::Retrying) {
        SetState(unit, UnitState::Idle);
        VELCategory::VelLog("Retry PreloadMixtureAd Failure:" + unit + " " + adId);
    }
}

// Preloads the ad id through the bridge's own component. The load handlers are registered with the
// controller once; later preloads only ask. Where the bridge cannot preload it answers the failure at
// once, and so does a missing component.
void StartLoad(const std::string& adId) {
    Vel::Lumo::MixtureAd* mixtureAd = Vel::Lumo::SdkMgr::MixtureAd.Get();
    if (!mixtureAd) {
        OnLoadFailed(adId);
        return;
    }
    State& s = S();
    if (ImpController::CurrentRoute() == ImpController::Route::Open) {
        ImpController* controller = ImpController::Instance();
        if (s.handlersFor.Get() == controller) {
            mixtureAd->PreloadMixtureAd(adId);
            return;
        }
        s.handlersFor.Reset(controller);
    }
    mixtureAd->PreloadMixtureAd(adId, &OnLoaded, &OnLoadFailed);
}

void OnBusinessResult(const std::optional<std::string>& result, bool retry) {
    const std::string text = result.value_or(std::string());
    VELCategory::VelLog("businessResult:" + text);
    if (text.empty()) {
        if (retry) VELCategory::GetBusinessResult(false);
        return;
    }
    std::vector<VELCategory::BusinessResult> entries;
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    bool valid = parsed.is_array();
    if (valid) {
        try {
            engine::json::ReadJson(parsed, entries, engine::json::Names::IgnoreCase);
        } catch (const engine::json::FieldError& e) {
            engine::Log::Warning(std::string("VEL businessResult: ") + e.what());
            valid = false;
        }
    }
    if (!valid) {
        engine::Log::Warning("VEL businessResult is not a list of ad entries; the previous one stays");
        return;
    }
    // An entry without adId would match every ad id.
    auto list = std::make_shared<std::vector<VELCategory::BusinessResult>>();
    for (auto& entry : entries) {
        if (entry.adId.empty())
            VELCategory::VelLog("businessResult: an entry without adId is skipped (adUnitId " +
                                entry.adUnitId + ")");
        else
            list->push_back(std::move(entry));
    }
    State& s = S();
    s.businessResultArray = std::move(list);
    VELCategory::PreloadAd(Vel::Lumo::SdkMgr::MixtureAd.Get(), s.cachePreloadAdType);
}

// ---- showing ----

void TrackFinish(const std::string& eventName, const char* result) {
    if (!eventName.empty()) EventTrackCategory::Track(eventName + "_adfinish", {{"result", result}});
}

// A live request of the ad id waits for its first show message.
bool IsLoading(const std::string& adId) {
    const auto& calls = S().calls;
    auto it = calls.find(adId);
    return it != calls.end() && !it->second->shown;
}

// Asks the Java side to drop its request of the ad id, through the bridge's own component.
void CancelOnJavaSide(const std::string& adId) {
    if (Vel::Lumo::MixtureAd* mixtureAd = Vel::Lumo::SdkMgr::MixtureAd.Get())
        mixtureAd->CancelMixtureAd(adId);
}

void HideOverlayOf(const std::shared_ptr<ShowCall>& call) {
    if (!call->showLoading) return;
    State& s = S();
    if (s.overlayOwner.lock() != call) return; // a later request's overlay is up
    s.overlayOwner.reset();
    QMLoadingView::Hide();
}

// True while the request is its ad id's latest one and has not ended or been cancelled.
bool IsCurrent(const std::shared_ptr<ShowCall>& call) {
    const auto& calls = S().calls;
    auto it = calls.find(call->adId);
    return it != calls.end() && it->second == call;
}

// Ends the request; the ad id is free for a new one. True when it was the id's live request.
bool End(const std::shared_ptr<ShowCall>& call) {
    call->ended = true;
    if (!IsCurrent(call)) return false;
    S().calls.erase(call->adId);
    return true;
}

void OnShow(const std::shared_ptr<ShowCall>& call, const std::string& backAdId) {
    VELCategory::VelLog(backAdId + "  成功展示");
    if (call->ended) return;
    call->heard = true;
    HideOverlayOf(call);
    if (IsCurrent(call) && !call->shown) VELCategory::VelLog("移除:" + backAdId);
    call->shown = true;
    if (call->didShow) call->didShow(backAdId);
}

void OnFail(const std::shared_ptr<ShowCall>& call, const std::string& backAdId) {
    VELCategory::VelLog(backAdId + "  成功失败");
    if (call->ended) return;
    call->heard = true;
    HideOverlayOf(call);
    End(call);
    if (call->didFail) call->didFail(backAdId);
    TrackFinish(call->eventName, "0");
}

void OnReward(const std::shared_ptr<ShowCall>& call, const std::string& backAdId) {
    if (call->ended) return;
    call->heard = true;
    if (call->didShow) call->didShow(backAdId);
}

void ReportFirstClose() {
    if (QMArchiveManager::HasWatchVideo()) return;
    QMArchiveManager::HasWatchVideo(true);
    if (StepNet* step = StepNet::Instance.Get()) step->TrackActivated(kFirstVideoStep);
}

void OnHide(const std::shared_ptr<ShowCall>& call, const std::string& backAdId) {
    const bool live = !call->ended;
    if (live && call->hasReward && call->shown) {
        QMGlobalData::CurAdsNum(QMGlobalData::CurAdsNum() + 1);
        engine::Log::Info("累计广告次数");
    }
    VELCategory::VelLog(backAdId + "  关闭");
    if (live) {
        call->heard = true;
        HideOverlayOf(call);
        End(call);
        if (call->shown) {
            if (call->didHide) call->didHide(backAdId);
            TrackFinish(call->eventName, "1");
        } else {
            if (call->didFail) call->didFail(backAdId);
            TrackFinish(call->eventName, "2");
        }
    }
    // Every close counts here, also one that comes after a failure or a cancel.
    ReportFirstClose();
}

void OnClick(const std::shared_ptr<ShowCall>& call, const std::string& backAdId) {
    if (call->ended) return;
    call->heard = true;
    if (call->didClick) call->didClick(backAdId);
}

// The user tapped the overlay away (the overlay has closed itself). The request ends before the Java side
// is asked to cancel, so that an answer to the cancel runs nothing.
void OnCancel(const std::shared_ptr<ShowCall>& call) {
    if (call->ended) return;
    State& s = S();
    if (s.overlayOwner.lock() == call) s.overlayOwner.reset();
    if (End(call)) CancelOnJavaSide(call->adId);
    if (call->didFail) call->didFail(call->adId);
}

// Given up: the Java side is told as well, or a late ad would still play for nothing.
void OnTimeout(const std::shared_ptr<ShowCall>& call) {
    VELCategory::VelLog(call->adId + " no answer, given up");
    HideOverlayOf(call);
    if (End(call)) CancelOnJavaSide(call->adId);
    if (call->didFail) call->didFail(call->adId);
    TrackFinish(call->eventName, "0");
}

void CheckDeadlines() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return;
    const double now = rt->Time().unscaledTime;
    std::vector<std::shared_ptr<ShowCall>> due;
    for (const auto& [adId, call] : S().calls)
        if (!call->heard && !call->ended && now >= call->deadline) due.push_back(call);
    // Callbacks may start new requests: the list is taken first.
    for (const auto& call : due)
        if (!call->heard && !call->ended) OnTimeout(call);
}

} // namespace

// ---- device query ----

std::string VELCategory::GetMac(Vel::Lumo::Utils* utils) {
    engine::java::Bridge* bridge = ImpController::OpenClass();
    if (!utils || !bridge) return {};
    return bridge->CallString(ImpController::AD_CONTROLLER_PATH, "getMac");
}

// ---- preloading ----

void VELCategory::PreloadAd(Vel::Lumo::MixtureAd* /*mixtureAd*/, int type) {
    if (!NetworkReachable()) {
        VelLog("NotReachable");
        EventTrackCategory::Track("ad_request_nonetwork");
        return;
    }
    State& s = S();
    s.cachePreloadAdType = type;
    const auto array = s.businessResultArray; // the configuration of this pass
    if (!array) {
        GetBusinessResult(true);
        return;
    }
    EventTrackCategory::Track("ad_request", {{"occasion", std::to_string(type)}});
    VelLog("Iterate BusinessResultArray");
    for (const BusinessResult& element : *array) {
        if (!NeedLoadAdUnitId(element.adId, type)) continue;
        const std::string unit = GetAdUnitId(element.adId);
        VelLog("start preload:" + unit + " " + element.adId);
        SetState(unit, UnitState::Loading);
        StartLoad(element.adId);
    }
}

std::string VELCategory::GetAdUnitId(const std::string& adId) {
    const BusinessResult* entry = EntryOf(adId);
    return entry ? entry->adUnitId : std::string();
}

bool VELCategory::NeedLoadAdUnitId(const std::string& adId, int type) {
    const std::string unit = GetAdUnitId(adId);
    const std::string preloadNew = PreloadNewOf(adId);
    auto refuse = [&](const char* reason) {
        VelLog(adId + " " + unit + reason);
        return false;
    };
    if (unit.empty()) {
        VelLog(adId + " adUnitId IsNullOrEmpty");
        return false;
    }
    const UnitState state = StateOf(unit);
    if (state == UnitState::Cached) return refuse(" has adCache");
    if (state == UnitState::Loading || state == UnitState::Retrying) return refuse(" preloading");
    if (preloadNew.empty()) return refuse(" preload IsNullOrEmpty");
    if (preloadNew.find(std::to_string(type + 1)) == std::string::npos)
        return refuse(" preload is not contains");
    VelLog(adId + " " + unit + " can preload");
    return true;
}

void VELCategory::PreloadAdRetry(const std::string& adId, const std::string& adUnitId) {
    if (!NeedPreloadAdRetry(adId)) return;
    SetState(adUnitId, UnitState::Retrying);
    VelLog("PreloadAdRetry start:" + adUnitId + " " + adId);
    StartLoad(adId);
}

bool VELCategory::NeedPreloadAdRetry(const std::string& adId) {
    const std::string preloadNew = PreloadNewOf(adId);
    if (preloadNew.empty()) {
        VelLog(adId + "Retry preload IsNullOrEmpty");
        return false;
    }
    if (preloadNew.find(kRetryOccasion) == std::string::npos) {
        VelLog(adId + "Retry preload is not contains");
        return false;
    }
    return true;
}

void VELCategory::GetBusinessResult(bool retry) {
    VelLog("GetBusinessResult:");
    if (!JavaSideAttached()) return;
    Vel::Lumo::Utils* utils = Vel::Lumo::SdkMgr::Utils.Get();
    if (!utils) return;
    utils->GetBusinessResult(
        [retry](const std::optional<std::string>& result) { OnBusinessResult(result, retry); });
}

bool VELCategory::HasAdCache(Vel::Lumo::MixtureAd* /*mixtureAd*/, const std::string& adId) {
    const std::string unit = GetAdUnitId(adId);
    if (unit.empty() || StateOf(unit) != UnitState::Cached) return false;
    SetState(unit, UnitState::Idle);
    return true;
}

void VELCategory::RemoveAdCache(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId) {
    HasAdCache(mixtureAd, adId);
}

void VELCategory::PreloadByClient(Vel::Lumo::MixtureAd* /*mixtureAd*/, const std::string& /*adId*/) {}

// ---- showing ----

void VELCategory::ShowMixtureAdByClient(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId,
                                        ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                                        ADDelegate::DidReward didReward, ADDelegate::DidHide didHide,
                                        ADDelegate::DidClick didClick, bool showLoading,
                                        const std::string& eventName) {
    if (!QMGlobalData::isOpenAd || IsLoading(adId)) return;
    if (!mixtureAd) {
        // Nothing can go out: the caller hears the failure at once, and the cache and overlay stay as they
        // are.
        VelLog(adId + " show mixtureAd without a MixtureAd: failed");
        if (didFail) didFail(adId);
        TrackFinish(eventName, "0");
        return;
    }
    State& s = S();
    const bool fromCache = HasAdCache(mixtureAd, adId);

    auto call = std::make_shared<ShowCall>();
    call->adId = adId;
    call->didShow = std::move(didShow);
    call->didFail = std::move(didFail);
    call->hasReward = static_cast<bool>(didReward);
    call->didHide = std::move(didHide);
    call->didClick = std::move(didClick);
    call->showLoading = showLoading;
    call->eventName = eventName;
    engine::Runtime* rt = engine::Runtime::Current();
    call->deadline = (rt ? rt->Time().unscaledTime : 0) + kShowTimeoutSeconds;
    s.calls[adId] = call;

    if (showLoading) {
        s.overlayOwner = call;
        std::weak_ptr<ShowCall> weak = call;
        QMLoadingView::Show([weak] {
            if (auto c = weak.lock()) OnCancel(c);
        });
    }
    VelLog(adId + " show mixtureAd by cache:" + (fromCache ? "True" : "False"));
    mixtureAd->ShowMixtureAd(
        adId, fromCache, [call](const std::string& id) { OnShow(call, id); },
        [call](const std::string& id) { OnFail(call, id); },
        [call](const std::string& id) { OnReward(call, id); },
        [call](const std::string& id) { OnHide(call, id); },
        [call](const std::string& id) { OnClick(call, id); });
}

void VELCategory::CancelMixtureAdByClient(Vel::Lumo::MixtureAd* mixtureAd, const std::string& adId) {
    if (!IsLoading(adId)) return;
    // The request is no longer waited for: it keeps its handlers but has no deadline.
    S().calls.erase(adId);
    if (mixtureAd) mixtureAd->CancelMixtureAd(adId);
}

// ---- log and views ----

void VELCategory::VelLog(const std::string& msg) { engine::Log::Info("VEL " + msg); }

std::set<std::string> VELCategory::adLoading() {
    std::set<std::string> out;
    for (const auto& [adId, call] : S().calls)
        if (!call->shown) out.insert(adId);
    return out;
}

std::set<std::string> VELCategory::adPreloading() {
    std::set<std::string> out;
    for (const auto& [unit, state] : S().units)
        if (state == UnitState::Loading || state == UnitState::Retrying) out.insert(unit);
    return out;
}

std::set<std::string> VELCategory::adCache() {
    std::set<std::string> out;
    for (const auto& [unit, state] : S().units)
        if (state == UnitState::Cached) out.insert(unit);
    return out;
}

std::shared_ptr<const std::vector<VELCategory::BusinessResult>> VELCategory::businessResultArray() {
    return S().businessResultArray;
}

int VELCategory::cachePreloadAdType() { return S().cachePreloadAdType; }

} // namespace QM
