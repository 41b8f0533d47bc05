/*
 * Forwards the envelope's calls to the callbacks stored at construction, testing each for null
 * first.
 */
#include "sdk/RedPackDelegate.h"

#include <utility>

RedPackDelegate::RedPackDelegate(Callback getRewardSuccessCb, Callback countDownfinishCb)
    : countDownfinishCb(std::move(countDownfinishCb)), getRewardSuccessCb(std::move(getRewardSuccessCb)) {}

// The end-of-countdown callback comes first here but second in the two-argument constructor. Both
// share one type with the reward callback, so the compiler accepts a swapped pair.
RedPackDelegate::RedPackDelegate(Callback countDownfinishCb, CountDownCallback countDownCb,
                                 Callback getRewardSuccessCb, Callback faild)
    : countDownCb(std::move(countDownCb)), countDownfinishCb(std::move(countDownfinishCb)),
      getRewardSuccessCb(std::move(getRewardSuccessCb)), faild(std::move(faild)) {}

void RedPackDelegate::OnCd(int countdown) {
    if (countDownCb) countDownCb(countdown);
}

void RedPackDelegate::OnFinishCd() {
    if (countDownfinishCb) countDownfinishCb();
}

void RedPackDelegate::OnShowFailed(QM::QMRedDismissReason) {
    if (faild) faild();
}

void RedPackDelegate::OnOpen() {
    if (getRewardSuccessCb) getRewardSuccessCb();
}
