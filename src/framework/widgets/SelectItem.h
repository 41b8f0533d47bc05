#pragma once
// One row of a SelectList: a selectable control bound to one data item, showing whether it is the
// selected row by the sprite of its background image.
//
// A press that selects the row in the event system runs `action` with the row (the list's click
// handling); deselection does nothing of its own. Without an `image` the row shows no selection state. A
// copied row (one made from the row template) keeps the template's image and sprites but no callbacks
// and no item: those are bound by Register.
#include "engine/core/Object.h"
#include "engine/io/Sprite.h"
#include "engine/ui/widgets/Selectable.h"

#include <any>
#include <functional>
#include <utility>

namespace engine {
class Image;
}

class SelectItem : public engine::Selectable {
    ENGINE_COMPONENT(SelectItem)
  public:
    using Action = std::function<void(SelectItem* row)>;

    SelectItem() = default;
    SelectItem(const SelectItem& other);

    Action action;
    // Stored at registration; nothing calls it.
    Action unselect;
    Action InitAction;
    engine::Ref<engine::Image> image;
    engine::SpritePtr onSelectSprite;
    engine::SpritePtr onDeselectSprite;
    std::any entity;

    // Binds the row: stores the callbacks and the item, shows the deselected sprite, then runs
    // `initAction` with the row when it is set.
    template <class T> void Register(T item, Action initAction, Action clickAction, Action unselectAction) {
        InitAction = std::move(initAction);
        action = std::move(clickAction);
        unselect = std::move(unselectAction);
        entity = std::move(item);
        Bound();
    }

    // The bound item; a value-initialised T (null for pointers and handles) when none or another type is
    // bound.
    template <class T> T data() const {
        if (const T* item = std::any_cast<T>(&entity)) return *item;
        return T{};
    }

    void onSelection();
    void UnSelection();

    void OnSelect(engine::BaseEventData& e) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void Bound();
    void Show(const engine::SpritePtr& sprite);
};
