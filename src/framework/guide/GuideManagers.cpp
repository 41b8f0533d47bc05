/*
 * Drives the tour by chaining clicks: Next aims the one reused cover at the current step and hooks
 * that step's object, and the hooked click calls Next again or, on the last step, Finish. At most
 * one hook is held at a time, and it is removed before another is added.
 */
#include "framework/guide/GuideManagers.h"

#include "framework/ResManager.h"
#include "framework/guide/RectGuidance.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Image.h"

#include <cstddef>

namespace YW::Guide {

void GuideManagers::Start() { Next(); }

void GuideManagers::Next() {
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (isFinish || currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= guideList.size()) return;
    Unhook();
    if (!maskPrefabs) {
        engine::SceneObject* cover = ResManager::Instance().LoadPrefab(CoverTemplate);
        // The index has not moved yet, so a later call to Next tries the same step again.
        if (!cover) return;
        cover->SetParent(&Owner(), false);
        maskPrefabs.Reset(cover);
    }
    engine::SceneObject* go = guideList[static_cast<std::size_t>(currentIndex)].go.Get();
    if (RectGuidance* mask = maskPrefabs->Get<RectGuidance>())
        mask->Init(go ? go->Get<engine::Image>() : nullptr);
    else
        engine::Log::Error(std::string("GuideManagers: the cover \"") + CoverTemplate +
                           "\" has no RectGuidance");
    ++currentIndex;

    // The hook may outlive the manager, so it holds a Ref and checks it instead of capturing this.
    engine::Ref<GuideManagers> self(this);
    if (static_cast<std::size_t>(currentIndex) < guideList.size()) {
        Hook(go, [self](engine::SceneObject*) {
            if (GuideManagers* m = self.Get()) m->Next();
        });
        return;
    }
    Hook(go, [self](engine::SceneObject*) {
        if (GuideManagers* m = self.Get()) m->Finish();
    });
    // Set once the last step is shown, not when it is pressed.
    isFinish = true;
}

void GuideManagers::Finish() {
    if (engine::SceneObject* cover = maskPrefabs.Get()) cover->SetActive(false);
    Unhook();
}

void GuideManagers::Hook(engine::SceneObject* go, EventTriggerListener::UIDelegate onPress) {
    EventTriggerListener* listener = EventTriggerListener::GetListener(go);
    if (!listener) return;
    hooked_.Reset(listener);
    hook_ = listener->onClick.Add(std::move(onPress));
}

void GuideManagers::Unhook() {
    // Can run inside the click being delivered, which works because Callbacks swaps its list
    // instead of editing it.
    if (EventTriggerListener* listener = hooked_.Get()) listener->onClick.Remove(hook_);
    hooked_.Reset();
    hook_ = 0;
}

void GuideManagers::RemapReferences(const engine::CloneMap& map) {
    for (GuideUIList& step : guideList) map.Remap(step.go);
}

} // namespace YW::Guide
