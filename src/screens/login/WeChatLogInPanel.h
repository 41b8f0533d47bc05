#pragma once
// The WeChat sign-in screen a new player meets before the game: the sign-in button, the tick box that
// accepts the agreements (ticked whenever the panel object starts) and the links to the user agreement
// and the privacy policy, opened in the system browser.
//
// Signing in goes through the SDK's WeChat login. While one is pending, further taps on the button do
// nothing; the SDK's answer ends the pending state, and so do the application's resume (the player came
// back from WeChat without an answer) and a minute without an answer. On success the avatar is
// requested, the main screen opens, this panel is destroyed and the user record goes out on the bus; on
// failure a tip says so and the panel stays usable.
//
// The agreement pages live under the setting "agreementBaseUrl" of resources/app.json (https only).
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class SceneObject;
class Toggle;
} // namespace engine
namespace QM {
struct UserInfo;
}

class WeChatLogInPanel : public UIPanel {
    ENGINE_COMPONENT(WeChatLogInPanel)
  public:
    // A sign-in that has had no answer for this long no longer blocks the button.
    static constexpr float kPendingTimeoutSeconds = 60.0f;
    // The tips shown for an unticked box and for a failed sign-in.
    static constexpr const char* kTickTheBoxTip = "请勾选协议！！！！！";
    static constexpr const char* kSignInFailedTip = "没有安装微信！";
    // The paths of the two pages under the base address, used exactly as they stand.
    static constexpr const char* kPrivacyPolicyPath =
        "/download/privacyAgreement(qiaolanmu).html?appName=%E4%BA%91%E6%9D%89%E5%B0%8F%E9%95%87";
    static constexpr const char* kUserAgreementPath = "/download/userAgreement%28qiaolanmu%29.htm";

    engine::Ref<engine::SceneObject> btnWeChatLogIn;
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::SceneObject> btnUserAgreement;
    engine::Ref<engine::SceneObject> btnPrivacyPolicy;

    // Tap on btnWeChatLogIn.
    void WeChatLogIn();
    // Taps on the two links.
    void UserAgreement();
    void PrivacyPolicy();

    // A sign-in was asked of the SDK, has had no answer and is less than a minute old.
    bool SignInPending() const;

    // The page address: the base address of resources/app.json followed by `path`; nothing (an error
    // logged) when the setting is missing or not an https address.
    static std::optional<std::string> AgreementUrl(const char* path);
    // `base` followed by `path` (a closing slash of `base` dropped); nothing, with an error logged, when
    // `base` is not an https address.
    static std::optional<std::string> JoinAgreementUrl(std::string base, const char* path);

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Start() override;
    void OnPause(bool paused) override;

  private:
    void OpenAgreement(const char* path);
    static double Now();
    // The SDK's answer; `self` is empty when the panel is gone.
    static void OnSignedIn(const engine::Ref<WeChatLogInPanel>& self, bool success,
                           const std::shared_ptr<QM::UserInfo>& user);

    bool signInPending_ = false;
    // Real time of the pending sign-in's start. Checked on demand rather than by a timer, so a panel that
    // was hidden while waiting cannot keep a stale pending state.
    double pendingSince_ = 0;
};
