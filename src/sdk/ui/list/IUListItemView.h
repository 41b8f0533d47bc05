#pragma once
// Base of one row of a recycling list. The list binds a row to a data item with SetData every time the
// row comes to show another item, so a row keeps nothing of the item before.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <any>
#include <functional>

namespace engine {
class RectTransform;
}

namespace QM {

class IUListItemView : public engine::Component {
  public:
    using OnClickListener = std::function<void(const std::any& item)>;

    IUListItemView() = default;
    // A copy caches its own rectangle.
    IUListItemView(const IUListItemView& other) : engine::Component(other) {}

    // Shows `data`; `onClickListener` (may be empty) is the list's callback, for the row's own buttons.
    virtual void SetData(const std::any& data, const OnClickListener& onClickListener) = 0;
    // The size of the row's own rectangle; `data` is not used.
    virtual engine::Vec2 GetItemSize(const std::any& data);

  protected:
    engine::RectTransform* rectTransform = nullptr;
};

} // namespace QM
