/*
 * Puts device and configuration questions to the Java ad class, by two ways in. The static methods
 * go through OpenClassFirst and so work before the bridge's controller has opened the class; the
 * others use OpenClass and fall back to a default answer. Most answers return directly, while the
 * OAID and business results come through callback slots on ImpController.
 */
#include "sdk/ads/Utils.h"

#include "engine/core/Runtime.h"
#include "engine/io/Preferences.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/ads/ImpController.h"

#include <utility>

namespace Vel::Lumo {

using Native::ImpController;

namespace {
constexpr const char* kAdClass = ImpController::AD_CONTROLLER_PATH;
// The preference read for the Android id when the Java class cannot answer (nothing writes it).
constexpr const char* kAndroidIdKey = "yuan";

// False can mean either that Java said no or that it could not be asked; callers cannot tell the
// two apart.
bool AskBool(const char* method) {
    engine::java::Bridge* bridge = ImpController::OpenClass();
    return bridge && bridge->CallBool(kAdClass, method);
}

// Null means the class was not open, which keeps that case apart from an empty text returned by
// Java.
std::optional<std::string> AskText(const char* method) {
    engine::java::Bridge* bridge = ImpController::OpenClass();
    if (!bridge) return std::nullopt;
    return bridge->CallString(kAdClass, method);
}

void CallFirstOpening(const char* method, const std::vector<engine::java::Arg>& args = {}) {
    if (engine::java::Bridge* bridge = ImpController::OpenClassFirst())
        bridge->CallVoid(kAdClass, method, args);
}
} // namespace

std::string Utils::GetUserAgent() {
    engine::java::Bridge* bridge = ImpController::OpenClassFirst();
    return bridge ? bridge->CallString(kAdClass, "getUserAgent") : std::string();
}

std::string Utils::GetChannelName() {
    engine::java::Bridge* bridge = ImpController::OpenClassFirst();
    return bridge ? bridge->CallString(kAdClass, "getChannelName") : std::string();
}

void Utils::startAB(const std::string& config) { CallFirstOpening("startAB", {config}); }
void Utils::startFine(const std::string& config) { CallFirstOpening("startFine", {config}); }
void Utils::OpenAd() { CallFirstOpening("openAd"); }
void Utils::CloseAd() { CallFirstOpening("closeAd"); }

std::optional<std::string> Utils::GetIMEI() { return AskText("getIMEI"); }
std::optional<std::string> Utils::GetCountry() { return AskText("getCountry"); }

std::string Utils::GetAndroidId() {
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        return bridge->CallString(kAdClass, "getAndroidId");
    engine::Runtime* rt = engine::Runtime::Current();
    std::string id = rt ? rt->Prefs().GetString(kAndroidIdKey) : std::string();
    // The id itself is never logged.
    engine::Log::Info(std::string("本地ID: ") + (id.empty() ? "(none)" : "(set)"));
    return id;
}

bool Utils::IsVpn() { return AskBool("isVpn"); }
bool Utils::IsRoot() { return AskBool("isRoot"); }
bool Utils::IsDebug() { return AskBool("isDebug"); }
bool Utils::IsAgency() { return AskBool("isAgency"); }

// The controller has one OAID slot: if two callers ask before the message arrives, only the second
// one's callback is still there to be run.
void Utils::GetOaId(CommonDelegate::DidResult didResult) {
    const ImpController::Route route = ImpController::CurrentRoute();
    // Copied, not moved, because the branch below may still have to run didResult; stored before
    // the Java call so that the answer finds it.
    if (ImpController* controller = ImpController::Instance()) controller->oaIdDidResult = didResult;
    if (route != ImpController::Route::Open) {
        if (didResult) didResult(std::nullopt); // no answer will come
    } else if (engine::java::Bridge* bridge = ImpController::OpenClass()) {
        bridge->CallVoid(kAdClass, "getOaId");
    }
}

// No request goes to Java here. The order matters because the callback may call back in: with
// retry set, VELCategory answers the null by calling GetBusinessResult(false), which stores a
// second callback. Since the first was stored before it ran, the second stays in the slot for the
// later message.
void Utils::GetBusinessResult(CommonDelegate::DidResult didResult) {
    if (ImpController* controller = ImpController::Instance()) controller->businessDidResult = didResult;
    if (didResult) didResult(std::nullopt);
}

void Utils::RequestPermissions() {
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        bridge->CallVoid(kAdClass, "requestPermissions");
}

} // namespace Vel::Lumo
