/*
 * Takes the player from a tap, through the SDK's asynchronous WeChat login, to the main screen,
 * and opens the two agreement pages. WeChatLogIn checks its conditions and marks the sign-in
 * pending; OnSignedIn clears the mark and spreads the result. That answer may come after the panel
 * is gone, so it is handled by a static method with a weak reference. The agreement links take a
 * separate path, from the app settings through AgreementUrl and JoinAgreementUrl to the browser.
 */
#include "screens/login/WeChatLogInPanel.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Toggle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "sdk/QMSDK.h"
#include "sdk/net/OxaNet.h"
#include "sdk/ui/WebImageManager.h"

#include <nlohmann/json.hpp>

namespace {

constexpr const char* kLogTag = "WeChatLogInPanel: ";

void ShowTip(const char* text) {
    UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{std::string(text)});
}

// The avatar's arrival: message 118 with the picture. It holds nothing of the panel, so the message
// still goes out when the picture arrives after the panel is gone.
const ImageCache::Callback& AvatarLoaded() {
    static const ImageCache::Callback callback = [](engine::SpritePtr sprite) {
        Notification message(LanternEvent::HeadPortraitsUpdata);
        message.SetItem("sprite", std::move(sprite));
        message.Send();
    };
    return callback;
}

} // namespace

void WeChatLogInPanel::Start() {
    UIPanel::Start();
    AddClick(btnWeChatLogIn.Get(), [this](engine::SceneObject*, const std::any&) { WeChatLogIn(); });
    AddClick(btnUserAgreement.Get(), [this](engine::SceneObject*, const std::any&) { UserAgreement(); });
    AddClick(btnPrivacyPolicy.Get(), [this](engine::SceneObject*, const std::any&) { PrivacyPolicy(); });
    if (engine::Toggle* box = toggle.Get()) box->SetIsOn(true);
}

void WeChatLogInPanel::WeChatLogIn() {
    if (SignInPending()) return;
    engine::Toggle* box = toggle.Get();
    // A missing tick box counts as unticked: there is no sign-in without a visible consent.
    if (!box || !box->isOn()) {
        ShowTip(kTickTheBoxTip);
        return;
    }
    QM::QMSDK* sdk = QM::QMSDK::Instance.Get();
    if (!sdk) {
        engine::Log::Error(std::string(kLogTag) + "no SDK to sign in with");
        ShowTip(kSignInFailedTip);
        return;
    }
    // Marked only after the checks, so a refused tap does not block the next one, and before the
    // SDK call, because an answer given inside that call would otherwise be overwritten and leave
    // the button blocked.
    signInPending_ = true;
    pendingSince_ = Now();
    engine::Ref<WeChatLogInPanel> self(this);
    sdk->InitWithWX(
        [self](bool success, std::shared_ptr<QM::UserInfo> user) { OnSignedIn(self, success, user); });
}

void WeChatLogInPanel::OnSignedIn(const engine::Ref<WeChatLogInPanel>& self, bool success,
                                  const std::shared_ptr<QM::UserInfo>& user) {
    WeChatLogInPanel* panel = self.Get();
    if (panel) panel->signInPending_ = false;
    // A reported success without a user record is treated as a failure, since the record is read
    // below.
    if (!success || !user) {
        if (panel) ShowTip(kSignInFailedTip);
        return;
    }
    // Runs even without the panel: a late success still fetches the avatar and announces the user,
    // and only the screen change is skipped.
    if (QM::WebImageManager* images = QM::WebImageManager::instance.Get()) {
        images->LoadImage(user->avatar, AvatarLoaded());
    } else {
        engine::Log::Warning(std::string(kLogTag) + "no image loader for the avatar");
    }
    if (panel) {
        UIManager::Instance().OpenUI(EnumUI::MainPanel, ObjectArgs{});
        UIManager::Instance().CloseUI(panel, true);
        // Destroyed objects are freed at the frame's end: the panel is still there to be told.
        panel->IsFocused = false;
    }
    // Sent after the main screen is opened, so listeners it adds while opening can receive the
    // record.
    Notification message(LanternEvent::UserInfoUpdata);
    message.SetItem("UserInfo", user);
    message.Send();
}

bool WeChatLogInPanel::SignInPending() const {
    // With a start at 100 s, a tap at 159 s is still ignored, while one at 160 s starts a new
    // sign-in.
    return signInPending_ && Now() - pendingSince_ < kPendingTimeoutSeconds;
}

double WeChatLogInPanel::Now() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->Time().realtimeSinceStartup : 0;
}

void WeChatLogInPanel::OnPause(bool paused) {
    UIPanel::OnPause(paused);
    // Back from WeChat: an answer may still come, but the button must not stay dead without one.
    if (!paused) signInPending_ = false;
}

void WeChatLogInPanel::UserAgreement() { OpenAgreement(kUserAgreementPath); }

void WeChatLogInPanel::PrivacyPolicy() { OpenAgreement(kPrivacyPolicyPath); }

void WeChatLogInPanel::OpenAgreement(const char* path) {
    // Current() needs no check of its own here: without a runtime the base stays empty, and
    // JoinAgreementUrl then returns nothing.
    if (auto url = AgreementUrl(path)) engine::Runtime::Current()->App().OpenURL(*url);
}

std::optional<std::string> WeChatLogInPanel::AgreementUrl(const char* path) {
    // Stays empty when the file, the key or a string value is missing, so each of these ends in
    // the one error logged by JoinAgreementUrl.
    std::string base;
    if (engine::Runtime* rt = engine::Runtime::Current()) {
        if (auto text = rt->GetResources().ReadText("app.json")) {
            // With exceptions turned off, malformed JSON gives a discarded value, which fails the
            // is_object test.
            auto settings = nlohmann::json::parse(*text, nullptr, false);
            if (settings.is_object()) {
                auto it = settings.find("agreementBaseUrl");
                if (it != settings.end() && it->is_string()) base = it->get<std::string>();
            }
        }
    }
    return JoinAgreementUrl(base, path);
}

std::optional<std::string> WeChatLogInPanel::JoinAgreementUrl(std::string base, const char* path) {
    constexpr std::string_view kScheme = "https://";
    // The length test comes first, so that the character after the scheme exists when it is read.
    // That character must not be a slash, which also stops the trimming loop below before it eats
    // into the scheme. The comparison is case-sensitive.
    if (base.size() <= kScheme.size() || base.compare(0, kScheme.size(), kScheme) != 0 ||
        base[kScheme.size()] == '/') {
        engine::Log::Error(
            std::string(kLogTag) +
            "the setting agreementBaseUrl of app.json is not an https address; nothing opened");
        return std::nullopt;
    }
    // A base written with a closing slash must not double the one the path starts with.
    while (base.back() == '/') base.pop_back();
    return base + path;
}

void WeChatLogInPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(btnWeChatLogIn);
    map.Remap(toggle);
    map.Remap(btnUserAgreement);
    map.Remap(btnPrivacyPolicy);
}
