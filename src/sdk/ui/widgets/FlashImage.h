#pragma once
// An image that cycles through a list of sprites, one every `duration` seconds, endlessly (the SDK
// wheel's border lights). The sprites go to the image's override sprite, so its own sprite shows until
// the first step and again once the override is cleared.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/io/Sprite.h"

#include <memory>
#include <vector>

namespace engine {
class Image;
}

namespace QM {

class Timer;

class FlashImage : public engine::Component {
    ENGINE_COMPONENT(FlashImage)

  public:
    FlashImage() = default;
    // A copy keeps the template's sprites and image; it is not playing.
    FlashImage(const FlashImage& other)
        : engine::Component(other), sprites(other.sprites), image(other.image) {}

    // Seconds per sprite, as given to the last Play.
    float duration = 0;
    // Template field: the sprites, in order.
    std::vector<engine::SpritePtr> sprites;
    // The image of the same object, found when the component is created.
    engine::Ref<engine::Image> image;
    std::shared_ptr<Timer> timer;
    // Steps shown so far; the next one shows sprites[index % count].
    int index = 0;

    // Restarts the cycle at the first sprite (shown after `duration` seconds); with no sprites it only
    // stops a running cycle.
    void Play(float duration);
    // Stops the cycle; the sprite shown last stays.
    void Stop();

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Wake() override;
    void OnDestroy() override;

  private:
    void Step();
};

} // namespace QM
