/*
 * Keeps two callbacks and forwards the wheel's prize and failure calls to them, testing each first
 * because calling an empty std::function throws.
 */
#include "sdk/TurntableLifeDelegate.h"

#include <utility>

TurntableLifeDelegate::TurntableLifeDelegate(GetPropCallback getPropCallback, FailCallback failCallback)
    : getPropCallback(std::move(getPropCallback)), failCallback(std::move(failCallback)) {}

void TurntableLifeDelegate::OnGetProp(const std::string& id, int count) {
    if (getPropCallback) getPropCallback(id, count);
}

void TurntableLifeDelegate::OnFailed(QM::QMRedDismissReason) {
    if (failCallback) failCallback();
}
