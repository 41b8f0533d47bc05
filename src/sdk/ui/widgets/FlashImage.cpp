/*
 * Steps an image through its sprites on a repeating timer, which Play creates and Stop or
 * destruction ends.
 */
#include "sdk/ui/widgets/FlashImage.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "sdk/core/Timer.h"

namespace QM {

void FlashImage::RemapReferences(const engine::CloneMap& map) { map.Remap(image); }

void FlashImage::Wake() {
    if (!image) image = Owner().Get<engine::Image>();
}

void FlashImage::OnDestroy() { Stop(); }

void FlashImage::Play(float _duration) {
    duration = _duration;
    // Stopping first keeps a second Play from leaving two timers that both advance index.
    Stop();
    if (sprites.empty()) return;
    index = 0;
    engine::Ref<FlashImage> self(this);
    timer = Timer::Create(
        duration, -1,
        [self] {
            if (FlashImage* flash = self.Get()) flash->Step();
        },
        true);
    timer->Start();
}

void FlashImage::Stop() {
    if (timer) timer->Destroy();
    timer.reset();
}

void FlashImage::Step() {
    if (sprites.empty()) return;
    // The remainder wraps the growing index: with three sprites, index 4 shows sprite 1.
    if (engine::Image* target = image.Get())
        target->overrideSprite = sprites[static_cast<std::size_t>(index) % sprites.size()];
    ++index;
}

} // namespace QM
