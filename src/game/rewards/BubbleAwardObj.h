#pragma once
// One reward bubble on the main screen (the root of the template "Main/BubbleAwardObj"): it falls from
// where it was placed to its slot's centre in 10 s, then drifts endlessly to random points near it, 3 s
// a leg. A tap runs the bubble's callback and destroys the bubble; without a callback it sends message
// 130 (GetBubble) with its kind, slot and cat count, and destroys itself unless it is the ticket bubble
// (kind 8), which stays for the rest of the run.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/widgets/Button.h"

#include <functional>

class BubbleAwardObj : public engine::Component {
    ENGINE_COMPONENT(BubbleAwardObj)
  public:
    // Kinds of bubbles.
    static constexpr int kFree = 0;
    static constexpr int kVideo = 1;
    static constexpr int kChest = 2;
    static constexpr int kTicket = 8;

    // Seconds of the fall and of one drift leg.
    static constexpr float kFallSeconds = 10;
    static constexpr float kDriftSeconds = 3;

    // The picture (set in the template).
    engine::Ref<engine::Image> AwarImage;
    int AwarTY = 0;
    int ParentID = 0;
    // The bubble's button (set in the template).
    engine::Ref<engine::Button> thisButton;
    int CatCount = 0;
    // Run on a tap instead of sending 130; empty for none.
    std::function<void()> thisAction;

    // Sets kind, picture, slot number, cat count and callback, then starts the fall.
    void SetAwarData(int ty, engine::SpritePtr sprite, int parent, int catCount, std::function<void()> act);
    void OnClick();

  protected:
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void Drift();
};
