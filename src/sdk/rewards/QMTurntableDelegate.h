#pragma once
// Listener of the SDK lucky wheel: a red envelope's life plus one call per prop prize won.
#include "sdk/rewards/QMRedLifeDelegate.h"

#include <string>

namespace QM {

class QMTurntableDelegate : public QMRedLifeDelegate {
  public:
    virtual void OnGetProp(const std::string& id, int count) = 0;
};

} // namespace QM
