#pragma once
// Receives the quality report of every finished request of a server client: an ordered dictionary with
// "url_adress", "response_time" and, depending on the outcome, "response_code", "status_result" and
// "status_msg". One implementation may serve several clients.
#include "sdk/net/TextDict.h"

namespace QM {

class QualityReportDelegate {
  public:
    virtual ~QualityReportDelegate() = default;
    virtual void OnReportCreated(const TextDict& reportDict) = 0;
};

} // namespace QM
