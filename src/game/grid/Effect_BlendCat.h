#pragma once
// The merge effect of the main screen: shows the dragged cat, the cat it was dropped on and the merged cat
// over the merge's cell, with a sound, for the length of the object's animation clip. The clip plays when
// the object is activated and calls EndAnimation at its end (and may call StartAnimation) as animation
// events; EndAnimation runs the completion set by CallBack and hides the effect again.
//
// When the object first starts it hides itself, so the effect is invisible until the first SetCatObj;
// an effect shown by SetCatObj before it started (a freshly made copy) stays visible.
#include "engine/anim/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Effect_BlendCat : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(Effect_BlendCat)
  public:
    // Sound played with every show.
    static constexpr std::string_view kSoundPath = "music/合成音效";
    // Height above the given position at which the effect shows.
    static constexpr float kRaise = 3;

    // [0] the dragged cat, [1] the cat it was dropped on, [2] the merged cat (set in the template).
    std::vector<engine::Ref<engine::Image>> CatImage;

    // Activates the effect (its clip starts), moves it to `position` raised by kRaise on y, puts the sprite
    // "cat/" + catPath[i] into CatImage[i] for each icon that has an image, and plays the merge sound
    // through the game's sound service (nothing when there is no game).
    void SetCatObj(engine::Vec3 position, const std::vector<std::string>& catPath);
    // What EndAnimation runs; kept until replaced.
    void CallBack(std::function<void()> act);
    // Animation event: activates the effect's object.
    void StartAnimation();
    // Animation event: runs the completion (an exception from it is logged), then hides the object.
    void EndAnimation();

    bool OnAnimationEvent(std::string_view function) override;

    // The animation taken from the object at start (null before).
    engine::Animation* animation() const { return _thisAni.Get(); }

  protected:
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Ref<engine::Animation> _thisAni;
    std::function<void()> _thisAct;
    bool shown_ = false;
};

// Registers "Effect_BlendCat" with the template loader: "CatImage" is a list of image references.
void RegisterEffectComponents();
