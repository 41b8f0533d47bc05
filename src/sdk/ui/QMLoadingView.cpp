#include "sdk/ui/QMLoadingView.h"

namespace QM {

void QMLoadingView::Show(std::function<void()>) {}
void QMLoadingView::Hide() {}

} // namespace QM
