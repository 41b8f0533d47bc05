#pragma once
// Listener of one countdown red envelope: the service could not attach it (OnAddelegateError), a
// countdown starts (OnStartCd), ticks once a second with the seconds left (OnCd) and reaches 0
// (OnFinishCd), an open request was refused (OnShowFailed); the other four come from its pop-ups.
#include "sdk/rewards/QMRedDismissReason.h"

namespace QM {

class CdRedDelegate {
  public:
    virtual ~CdRedDelegate() = default;

    virtual void OnAddelegateError() = 0;
    virtual void OnStartCd() = 0;
    virtual void OnCd(int countdown) = 0;
    virtual void OnFinishCd() = 0;
    virtual void OnShow() = 0;
    virtual void OnShowFailed(QMRedDismissReason reason) = 0;
    virtual void OnOpen() = 0;
    virtual void OnHide() = 0;
    virtual void OnInsFinish() = 0;
};

} // namespace QM
