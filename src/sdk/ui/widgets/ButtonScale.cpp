/*
 * Attaches scale tweens to the owner's pointer down and up events.
 */
#include "sdk/ui/widgets/ButtonScale.h"

#include "engine/anim/Tween.h"
#include "framework/ui/EventTriggerListener.h"

namespace QM {

void ButtonScale::Start() {
    EventTriggerListener* listener = EventTriggerListener::Get(&Owner());
    // Handlers resolve this reference at each event, so they do nothing once the component is gone
    // and use its current settings.
    engine::Ref<ButtonScale> self(this);
    listener->onDown += [self](engine::SceneObject* go) {
        if (ButtonScale* b = self.Get()) engine::tween::Scale(go, b->pressScale, b->duration);
    };
    listener->onUp += [self](engine::SceneObject* go) {
        if (ButtonScale* b = self.Get()) engine::tween::Scale(go, b->normalScale, b->duration);
    };
}

} // namespace QM
