/*
 * Swaps the row's background sprite for its selection state and passes selection events to the
 * bound callback.
 */
#include "framework/widgets/SelectItem.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

SelectItem::SelectItem(const SelectItem& other)
    : engine::Selectable(other), image(other.image), onSelectSprite(other.onSelectSprite),
      onDeselectSprite(other.onDeselectSprite) {}

void SelectItem::Bound() {
    UnSelection();
    // Runs after the deselected sprite is set, so the callback can still change the row's look.
    if (InitAction) InitAction(this);
}

void SelectItem::onSelection() { Show(onSelectSprite); }

void SelectItem::UnSelection() { Show(onDeselectSprite); }

void SelectItem::Show(const engine::SpritePtr& sprite) {
    if (engine::Image* i = image.Get()) i->sprite = sprite;
}

void SelectItem::OnSelect(engine::BaseEventData& e) {
    engine::Selectable::OnSelect(e);
    if (e.selectedObject.Get() == OwnerPtr() && action) action(this);
}

void SelectItem::RemapReferences(const engine::CloneMap& map) {
    engine::Selectable::RemapReferences(map);
    // Points a cloned row at its own copied image instead of the template's.
    map.Remap(image);
}
