#pragma once
// The SDK facade's listener of the lucky wheel: prop prizes go to getPropCallback, a failure to
// failCallback (without its reason); the wheel's other calls do nothing. A null callback is skipped.
#include "sdk/rewards/QMTurntableDelegate.h"

#include <functional>
#include <string>

class TurntableLifeDelegate : public QM::QMTurntableDelegate {
  public:
    using GetPropCallback = std::function<void(const std::string& id, int count)>;
    using FailCallback = std::function<void()>;

    TurntableLifeDelegate(GetPropCallback getPropCallback, FailCallback failCallback);

    void OnGetProp(const std::string& id, int count) override;
    void OnFailed(QM::QMRedDismissReason reason) override;
    void OnShow() override {}
    void OnOpen() override {}
    void OnDestory(QM::QMRedDismissReason) override {}
    void OnInsFinish() override {}

    GetPropCallback getPropCallback;
    FailCallback failCallback;
};
