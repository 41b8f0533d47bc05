/*
 * Forwards each SDK call about a red envelope to the std::function stored for it at construction.
 * The test before each call is needed because invoking an empty std::function throws
 * std::bad_function_call.
 */
#include "sdk/ADLifeDelegate.h"

#include <utility>

ADLifeDelegate::ADLifeDelegate(AdOpenCallback openSuccessCallback, AdOpenCallback openFailCallback,
                               AdShowCallback adShowCallback, AdShowCallback adOpenCallback,
                               AdShowCallback adInsFinishCallback)
    : openSuccessCallback(std::move(openSuccessCallback)), openFailCallback(std::move(openFailCallback)),
      adShowCallback(std::move(adShowCallback)), adOpenCallback(std::move(adOpenCallback)),
      adInsFinishCallback(std::move(adInsFinishCallback)) {}

void ADLifeDelegate::OnFailed(QM::QMRedDismissReason reason) {
    if (openFailCallback) openFailCallback(static_cast<int>(reason));
}

void ADLifeDelegate::OnShow() {
    if (adShowCallback) adShowCallback();
}

void ADLifeDelegate::OnOpen() {
    if (adOpenCallback) adOpenCallback();
}

// Runs openSuccessCallback whatever the reason is, so a receiver has to read the number to tell
// one ending from another.
void ADLifeDelegate::OnDestory(QM::QMRedDismissReason reason) {
    if (openSuccessCallback) openSuccessCallback(static_cast<int>(reason));
}

void ADLifeDelegate::OnInsFinish() {
    if (adInsFinishCallback) adInsFinishCallback();
}
