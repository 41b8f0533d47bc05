#pragma once
// The SDK facade's listener of a countdown red envelope: the seconds left go to countDownCb, the end of
// the countdown to countDownfinishCb, the user's opening to getRewardSuccessCb and a refused open request
// to faild (without its reason); the envelope's other calls do nothing. A null callback is skipped.
#include "sdk/rewards/CdRedDelegate.h"

#include <functional>

class RedPackDelegate : public QM::CdRedDelegate {
  public:
    using CountDownCallback = std::function<void(int countdown)>;
    using Callback = std::function<void()>;

    RedPackDelegate(Callback getRewardSuccessCb, Callback countDownfinishCb);
    RedPackDelegate(Callback countDownfinishCb, CountDownCallback countDownCb, Callback getRewardSuccessCb,
                    Callback faild);

    void OnAddelegateError() override {}
    void OnStartCd() override {}
    void OnCd(int countdown) override;
    void OnFinishCd() override;
    void OnShow() override {}
    void OnShowFailed(QM::QMRedDismissReason reason) override;
    void OnOpen() override;
    void OnHide() override {}
    void OnInsFinish() override {}

    CountDownCallback countDownCb;
    Callback countDownfinishCb;
    Callback getRewardSuccessCb;
    Callback faild;
};
