#pragma once
// Listener of a red envelope's life (the level-pass and the bubble envelope, the lucky wheel): it could
// not be offered (OnFailed), it is shown (OnShow), the user opened it (OnOpen), it ended (OnDestory) and
// its closing advertisement step is over (OnInsFinish).
#include "sdk/rewards/QMRedDismissReason.h"

namespace QM {

class QMRedLifeDelegate {
  public:
    virtual ~QMRedLifeDelegate() = default;

    virtual void OnFailed(QMRedDismissReason reason) = 0;
    virtual void OnShow() = 0;
    virtual void OnOpen() = 0;
    virtual void OnDestory(QMRedDismissReason reason) = 0;
    virtual void OnInsFinish() = 0;
};

} // namespace QM
