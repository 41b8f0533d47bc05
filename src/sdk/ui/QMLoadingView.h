#pragma once
// The SDK's full-screen loading overlay shown while an advertisement is fetched; the user may cancel it
// after three seconds. For now only its two entry points, which do nothing yet.
#include <functional>

namespace QM {

class QMLoadingView {
  public:
    // Opens the overlay (or re-arms the open one) with the action a cancelling tap runs.
    static void Show(std::function<void()> cancelAction);
    // Closes the overlay without running its cancel action; nothing without an overlay.
    static void Hide();
};

} // namespace QM
