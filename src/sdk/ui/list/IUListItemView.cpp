/*
 * Looks up the row's rectangle on first use and reports its current size on each call.
 */
#include "sdk/ui/list/IUListItemView.h"

#include "engine/core/SceneObject.h"

namespace QM {

engine::Vec2 IUListItemView::GetItemSize(const std::any&) {
    if (!rectTransform) rectTransform = &Owner().Transform();
    return rectTransform->Size();
}

} // namespace QM
