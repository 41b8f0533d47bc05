/*
 * Connects the ad bridge with the Java ad class in both directions. For outgoing calls it finds
 * the attached bridge and checks or opens the ad class. For incoming ones it registers a receiver
 * under its object's name, and OnMessage turns a message name into a stored callback. Show and
 * view callbacks are kept per ad id, load listeners accumulate, and the other callbacks sit in
 * single slots. Callbacks have to be stored before the Java side answers, since a message that
 * finds none is not kept for later.
 */
#include "sdk/ads/ImpController.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"

#include <utility>

namespace Vel::Native {

namespace {
// Runs a copy of the callback, so a callback that replaces its own slot does not destroy itself while
// it runs.
template <class F, class... Args> void RunCopy(const F& f, Args&&... args) {
    // An empty slot is normal, as callers may leave callbacks out; calling an empty std::function
    // would throw.
    if (!f) return;
    F copy = f;
    copy(std::forward<Args>(args)...);
}
} // namespace

// Without a runtime or an attached bridge the answer is NoJavaSide. With one, a missing controller
// counts as ClassClosed just like a controller whose class is not open.
ImpController::Route ImpController::CurrentRoute() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt || !rt->Java().IsAttached()) return Route::NoJavaSide;
    ImpController* controller = Instance();
    return controller && controller->HasClassOpen() ? Route::Open : Route::ClassClosed;
}

engine::java::Bridge* ImpController::OpenClass() {
    // Instance() needs no null check here, because Route::Open is returned only when a controller
    // exists. This method never opens the class itself; OpenClassFirst does.
    return CurrentRoute() == Route::Open ? Instance()->AndroidAdUtils : nullptr;
}

engine::java::Bridge* ImpController::OpenClassFirst() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return nullptr;
    engine::java::Bridge& bridge = rt->Java();
    if (!bridge.IsAttached()) return nullptr;
    if (!bridge.IsClassOpen(AD_CONTROLLER_PATH) && !bridge.OpenClass(AD_CONTROLLER_PATH)) return nullptr;
    // Storing the bridge makes HasClassOpen true, so later OpenClass calls succeed. Without a
    // controller the bridge is still returned, but CurrentRoute goes on reporting ClassClosed.
    if (ImpController* controller = Instance()) controller->AndroidAdUtils = &bridge;
    return &bridge;
}

void ImpController::Wake() { RegisterReceiver(); }

void ImpController::RegisterReceiver() {
    // Wake and StartInit both come here; whichever runs first adds the receiver, and the second
    // call must not add another, or messages could be handled twice.
    if (receiverFor_ == this) return;
    receiverFor_ = this;
    GetRuntime().Java().AddReceiver(
        Owner().Name(), engine::Ref<engine::Object>(this),
        [this](const std::string& method, const std::string& text) { return OnMessage(method, text); });
}

void ImpController::StartInit() {
    // An adopted controller whose object is inactive has not woken: it listens from now on all the same.
    RegisterReceiver();
    // Cleared first, so that a failed start leaves null and HasClassOpen answers false instead of
    // relying on an earlier bridge.
    AndroidAdUtils = nullptr;
    engine::java::Bridge& bridge = GetRuntime().Java();
    if (!bridge.IsAttached()) return;
    if (bridge.IsClassOpen(AD_CONTROLLER_PATH) || bridge.OpenClass(AD_CONTROLLER_PATH))
        AndroidAdUtils = &bridge;
}

bool ImpController::HasClassOpen() const {
    // The stored pointer alone proves nothing, since the bridge can be detached or the class
    // closed later; both are asked anew on each call.
    return AndroidAdUtils && AndroidAdUtils->IsAttached() && AndroidAdUtils->IsClassOpen(AD_CONTROLLER_PATH);
}

void ImpController::AddLoadListeners(Lumo::ADDelegate::DidLoaded didLoaded,
                                     Lumo::ADDelegate::DidLoadFail didLoadFail) {
    // Listeners are added, not replaced, so registering one twice runs it twice. Empty ones are
    // left out here because OnMessage calls the entries without testing them.
    if (didLoaded) mixtureDidLoadedDelegate.push_back(std::move(didLoaded));
    if (didLoadFail) mixtureDidLoadFailDelegate.push_back(std::move(didLoadFail));
}

void ImpController::SetShowCallbacks(const std::string& adId, Lumo::ADDelegate::DidShow didShow,
                                     Lumo::ADDelegate::DidFail didFail, Lumo::ADDelegate::DidReward didReward,
                                     Lumo::ADDelegate::DidHide didHide, Lumo::ADDelegate::DidClick didClick) {
    // The whole record for this ad id is replaced. Its fields start with fail and then show,
    // unlike the parameters, and the callback types are identical, so a swapped pair would still
    // compile.
    shows_[adId] = ShowCallbacks{std::move(didFail), std::move(didShow), std::move(didReward),
                                 std::move(didHide), std::move(didClick)};
}

void ImpController::SetViewCallbacks(const std::string& adId, Lumo::ADDelegate::DidShow didShow,
                                     Lumo::ADDelegate::DidFail didFail, Lumo::ADDelegate::DidHide didHide,
                                     Lumo::ADDelegate::DidClick didClick) {
    views_[adId] =
        ViewCallbacks{std::move(didFail), std::move(didShow), std::move(didHide), std::move(didClick)};
}

void ImpController::SetBannerCallbacks(const std::string& adId, Lumo::ADDelegate::DidShow didShow,
                                       Lumo::ADDelegate::DidFail didFail, Lumo::ADDelegate::DidHide didHide) {
    // The record is changed field by field, and created if absent, so that a click callback set
    // earlier through SetViewCallbacks survives.
    ViewCallbacks& view = views_[adId];
    view.fail = std::move(didFail);
    view.show = std::move(didShow);
    view.hide = std::move(didHide);
}

template <class Map, class Member>
void ImpController::RunFor(Map& map, const std::string& adId, Member member) {
    auto it = map.find(adId);
    if (it == map.end()) return;
    RunCopy(it->second.*member, adId);
}

// For most ad messages the text is the ad id: "MixtureHide" with "a1" runs the hide callback of
// shows_["a1"] with "a1". True means the name is known, even if no callback ran; false is left for
// unknown names.
bool ImpController::OnMessage(const std::string& method, const std::string& text) {
    if (method == "MixtureLoaded" || method == "MixtureLoadFail") {
        // Listeners added while these run wait for the next message.
        const auto listeners =
            method == "MixtureLoaded" ? mixtureDidLoadedDelegate : mixtureDidLoadFailDelegate;
        // Load listeners are not filtered by ad id, so each hears every answer. The loop runs over
        // a copy because AddLoadListeners, called from a listener, could reallocate the member
        // vector.
        for (const auto& listener : listeners) listener(text);
    } else if (method == "MixtureFail") {
        RunFor(shows_, text, &ShowCallbacks::fail);
    } else if (method == "MixtureShow") {
        RunFor(shows_, text, &ShowCallbacks::show);
    } else if (method == "MixtureReward") {
        RunFor(shows_, text, &ShowCallbacks::reward);
    } else if (method == "MixtureHide") {
        RunFor(shows_, text, &ShowCallbacks::hide);
    } else if (method == "MixtureClick") {
        engine::Log::Info("MixtureClick...刷新广告");
        RunFor(shows_, text, &ShowCallbacks::click);
    } else if (method == "MixtureViewFail") {
        RunFor(views_, text, &ViewCallbacks::fail);
    } else if (method == "MixtureViewShow") {
        RunFor(views_, text, &ViewCallbacks::show);
    } else if (method == "MixtureViewHide") {
        RunFor(views_, text, &ViewCallbacks::hide);
    } else if (method == "MixtureViewClick") {
        engine::Log::Info("MixtureViewClick...刷新广告");
        RunFor(views_, text, &ViewCallbacks::click);
    } else if (method == "MixtureViewClickSuccess") {
        RunCopy(clickDidSuccess);
    } else if (method == "MixtureViewClickFail") {
        RunCopy(clickDidFail);
    } else if (method == "AppWallFail") {
        RunCopy(wallDidFailDelegate, text);
    } else if (method == "AppWallShow") {
        RunCopy(wallDidShowDelegate, text);
    } else if (method == "AppWallReward") {
        RunCopy(wallDidRewardDelegate, text);
    } else if (method == "AppWallHide") {
        RunCopy(wallDidHideDelegate, text);
    } else if (method == "Channel") {
        // Known, and answered by nothing.
    } else if (method == "OaId") {
        // The text is wrapped even when empty, so the callback gets a value here and never null.
        RunCopy(oaIdDidResult, std::optional<std::string>(text));
    } else if (method == "BusinessCallback") {
        RunCopy(businessDidResult, std::optional<std::string>(text));
    } else {
        return false;
    }
    return true;
}

} // namespace Vel::Native
