#pragma once
// One flying icon of the reward fly effect (a component on the icon template "Effect/m_ori"). The effect
// keeps a pool of them under the root canvas and drives each flight through PlayRandom.
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/io/Sprite.h"
#include "engine/ui/Image.h"

#include <functional>

namespace engine {
class ComponentRegistry;
}

namespace SDKWrapper {

class RewardConllectItem : public engine::Component {
    ENGINE_COMPONENT(RewardConllectItem)
  public:
    using Landed = std::function<void(RewardConllectItem&)>;

    // Half the side of the square around the start in which the burst ends, in world units.
    static constexpr float kBurst = 30;

    // The icon's picture (set on the template).
    engine::Ref<engine::Image> image;

    // The effect's flight: the picture becomes `sprite`, the icon jumps to `from`, and after `delay` it
    // fades to white over 0.1 while bursting out to a random point within kBurst of `from` over 0.2
    // (OutCubic), rests 0.2, flies to `to` over 0.5 and hands itself to `callback`. Lands 0.9 + delay
    // after the call.
    void PlayRandom(engine::SpritePtr sprite, engine::Vec3 from, engine::Vec3 to, float delay,
                    Landed callback);
    // A single icon that shrinks and fades while it flies: override sprite at native size, placed at
    // `from`, moves to `to` over 1.0 while scaling to 0.2 (over 0.5 after 0.5) and fading out (over 0.2
    // after 0.8), then `callback`. `delay` is not used.
    void PlaySingle(engine::SpritePtr sprite, engine::Vec3 from, engine::Vec3 to, float delay,
                    Landed callback);
    // A slow flight: shows the icon and, after `delay`, moves it in 10 s (Linear, even speed) from `from`
    // through the midpoint of `from` and `to` (its x shifted by -1 or 0 at random) to `to`, then `callback`.
    void Play(engine::Vec3 from, engine::Vec3 to, float delay, Landed callback);

    // Stops the running flight without its callback.
    void Stop();

    // Registers "SDKWrapper::RewardConllectItem" with the template loader ("image": an image reference).
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // Calls `callback` with this icon if the icon still lives.
    void Land(const Landed& callback);

    engine::TweenHandle flight_;
    // The template's colour of the picture: every flight starts from it.
    engine::Color startColor_ = engine::Color::White();
    bool colorKept_ = false;
};

} // namespace SDKWrapper
