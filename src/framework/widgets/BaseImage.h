#pragma once
// A minimal image graphic: a sprite and an override sprite, drawn as the plain rect of the base graphic.
//
// The active sprite is the override sprite while it is set, else the sprite. Setting either stores a
// changed value only and then marks the whole graphic dirty (layout, vertices, material), so setting the
// same sprite again marks nothing. Every point of its rect catches presses. The layout sizes it reports:
// minimum 0, preferred = the active sprite's pixel size / pixelsPerUnit (0 without one), flexible -1,
// priority 0.
#include "engine/io/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/input/Events.h"

#include <memory>

namespace engine {
struct Texture;
}

class BaseImage : public engine::Graphic, public engine::IRaycastFilter {
    ENGINE_COMPONENT(BaseImage)
  public:
    const engine::SpritePtr& sprite() const { return m_Sprite; }
    void SetSprite(engine::SpritePtr value);
    const engine::SpritePtr& overrideSprite() const { return m_OverrideSprite; }
    void SetOverrideSprite(engine::SpritePtr value);
    const engine::SpritePtr& activeSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }

    // The default white texture without an active sprite; with one, the sprite's texture, which is null
    // for a sprite of the manifest (the runtime holds no pixels for those).
    std::shared_ptr<const engine::Texture> mainTexture() const override;
    // The part of its texture the active sprite covers, as texture coordinates (x0, y0, x1, y1): the
    // whole texture for a manifest sprite, all zero without an active sprite.
    engine::Vec4 outerUV() const;
    // Pixels per unit of the sprite (100 without one) over the reference pixels per unit of the
    // enclosing canvas (100 without one).
    float pixelsPerUnit() const;

    float minWidth() const { return 0; }
    float preferredWidth() const;
    float flexibleWidth() const { return -1; }
    float minHeight() const { return 0; }
    float preferredHeight() const;
    float flexibleHeight() const { return -1; }
    int layoutPriority() const { return 0; }

    bool IsRaycastLocationValid(engine::Vec2 screenPoint, const engine::Camera* eventCamera) const override;

  protected:
    // Marks everything dirty: the mesh is built for the rect the graphic is enabled with.
    void OnEnable() override;
    // The mesh follows the rect: a change of its size or pivot since the last look marks the vertices
    // dirty.
    void Update(float dt) override;

    engine::SpritePtr m_Sprite;
    engine::SpritePtr m_OverrideSprite;

  private:
    // True when the rect's size or pivot differs from the last call.
    bool RectChanged();

    engine::Vec2 seenSize_{};
    engine::Vec2 seenPivot_{};
};
