/*
 * Supplies the base graphic with the texture and sizes of the active sprite and marks it dirty
 * when its look changes. Sprite setters mark everything, while a moved pivot or new size, found by
 * polling in Update, marks the vertices alone.
 */
#include "framework/widgets/BaseImage.h"

#include "framework/data/SetPropertyUtilityExt.h"

#include "engine/core/SceneObject.h"
#include "engine/io/Texture.h"
#include "engine/ui/Canvas.h"

void BaseImage::SetSprite(engine::SpritePtr value) {
    if (SetPropertyUtilityExt::SetClass(m_Sprite, std::move(value))) SetAllDirty();
}

void BaseImage::SetOverrideSprite(engine::SpritePtr value) {
    if (SetPropertyUtilityExt::SetClass(m_OverrideSprite, std::move(value))) SetAllDirty();
}

std::shared_ptr<const engine::Texture> BaseImage::mainTexture() const {
    const engine::SpritePtr& s = activeSprite();
    if (!s) return WhiteTexture();
    return s->texture;
}

engine::Vec4 BaseImage::outerUV() const {
    const engine::SpritePtr& s = activeSprite();
    if (!s) return {};
    // Without a usable texture there is no width or height to divide by. Otherwise a rect from x
    // 64 to 96 in a texture 256 wide gives 0.25 to 0.375.
    if (!s->texture || !s->texture->IsValid()) return {0, 0, 1, 1};
    const float w = static_cast<float>(s->texture->width);
    const float h = static_cast<float>(s->texture->height);
    return {s->rect.x / w, s->rect.y / h, s->rect.xMax() / w, s->rect.yMax() / h};
}

float BaseImage::pixelsPerUnit() const {
    float spritePixelsPerUnit = m_Sprite ? m_Sprite->pixelsPerUnit : 100;
    const engine::Canvas* canvas = GetCanvas();
    float referencePixelsPerUnit = canvas ? canvas->referencePixelsPerUnit : 100;
    // A sprite of 200 on a canvas of 100 gives 2, so 300 sprite pixels become a preferred width of
    // 150.
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

float BaseImage::preferredWidth() const {
    const engine::SpritePtr& s = activeSprite();
    return s ? s->size.x / pixelsPerUnit() : 0;
}

float BaseImage::preferredHeight() const {
    const engine::SpritePtr& s = activeSprite();
    return s ? s->size.y / pixelsPerUnit() : 0;
}

bool BaseImage::IsRaycastLocationValid(engine::Vec2, const engine::Camera*) const { return true; }

void BaseImage::OnEnable() {
    engine::Graphic::OnEnable();
    // Called for its side effect: it records the current rect, so the next Update does not report
    // it as a change.
    RectChanged();
    SetAllDirty();
}

void BaseImage::Update(float) {
    if (RectChanged()) SetVerticesDirty();
}

bool BaseImage::RectChanged() {
    const engine::RectTransform& t = Owner().Transform();
    engine::Vec2 size = t.Size();
    engine::Vec2 pivot = t.Pivot();
    if (size == seenSize_ && pivot == seenPivot_) return false;
    // Storing the values makes a second call without a change return false, so one caller consumes
    // the change.
    seenSize_ = size;
    seenPivot_ = pivot;
    return true;
}
