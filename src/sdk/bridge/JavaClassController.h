#pragma once
// A controller child of an SDK bridge that opens one Java class (T::AD_CONTROLLER_PATH) and receives the
// Java side's messages sent to its object's name, handing each to T::OnMessage(method, text) (false: a
// method T does not know).
#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/bridge/BridgeBaseController.h"

#include <string>

template <class T> class JavaClassController : public BridgeBaseController<T> {
  public:
    // The bridge through which the Java class was opened; null until opened.
    engine::java::Bridge* AndroidUtils = nullptr;

    // With a Java side attached, opens the class into AndroidUtils; otherwise leaves it null.
    void StartInit() {
        AndroidUtils = nullptr;
        engine::java::Bridge& bridge = this->GetRuntime().Java();
        if (!bridge.IsAttached()) return;
        if (bridge.IsClassOpen(T::AD_CONTROLLER_PATH) || bridge.OpenClass(T::AD_CONTROLLER_PATH))
            AndroidUtils = &bridge;
    }
    // True while the class opened by StartInit is still open on the attached side.
    bool HasClassOpen() const {
        return AndroidUtils && AndroidUtils->IsAttached() && AndroidUtils->IsClassOpen(T::AD_CONTROLLER_PATH);
    }

  protected:
    // Registers the receiver for the messages sent to this object's name (it goes with the component).
    void Wake() override {
        T* self = static_cast<T*>(this);
        this->GetRuntime().Java().AddReceiver(this->Owner().Name(), engine::Ref<engine::Object>(self),
                                              [self](const std::string& method, const std::string& text) {
                                                  return self->OnMessage(method, text);
                                              });
    }
};
