#pragma once
// The SDK facade's listener of a red envelope's life: hands each call to a plain callback (a null one is
// skipped). The end (OnDestory) goes to openSuccessCallback and a refusal (OnFailed) to
// openFailCallback, both with the reason's number.
#include "sdk/rewards/QMRedLifeDelegate.h"

#include <functional>

// Takes the dismiss reason's number (a QM::QMRedDismissReason value).
using AdOpenCallback = std::function<void(int destoryReason)>;
using AdShowCallback = std::function<void()>;

class ADLifeDelegate : public QM::QMRedLifeDelegate {
  public:
    ADLifeDelegate(AdOpenCallback openSuccessCallback, AdOpenCallback openFailCallback,
                   AdShowCallback adShowCallback, AdShowCallback adOpenCallback,
                   AdShowCallback adInsFinishCallback);

    void OnFailed(QM::QMRedDismissReason reason) override;
    void OnShow() override;
    void OnOpen() override;
    void OnDestory(QM::QMRedDismissReason reason) override;
    void OnInsFinish() override;

    AdOpenCallback openSuccessCallback;
    AdOpenCallback openFailCallback;
    AdShowCallback adShowCallback;
    AdShowCallback adOpenCallback;
    AdShowCallback adInsFinishCallback;
};
