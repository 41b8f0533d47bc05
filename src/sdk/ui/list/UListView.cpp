/*
 * Supplies fixed-size geometry and pooled rows to the base list. Init measures the template once,
 * and Step turns that size into the distance between rows, on which the visible count and start
 * index rest. Rows are cloned on demand into lstItems, where the position is the visible slot, not
 * the item index.
 */
#include "sdk/ui/list/UListView.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "sdk/ui/list/IUListItemView.h"

#include <algorithm>
#include <any>
#include <cmath>

namespace QM {

void UListView::RemapReferences(const engine::CloneMap& map) {
    IUListView::RemapReferences(map);
    map.Remap(itemPrefab);
    map.Remap(lstItems);
}

void UListView::Init() {
    // The base must run first: it creates the content that rows are cloned into and measures
    // scrollRectSize.
    IUListView::Init();
    lstItems.clear();
    itemSize = {};
    IUListItemView* row = itemPrefab ? itemPrefab->Get<IUListItemView>() : nullptr;
    // The template is measured with an empty item, so one size serves all rows whatever their
    // data.
    if (row)
        itemSize = row->GetItemSize(std::any{});
    else
        engine::Log::Error("UListView: " + Owner().Path() + " has no row template with a list row view");
}

// Callers test for 0 before dividing by the result.
float UListView::Step() const {
    const float step = layout == Layout::Vertical ? itemSize.y + spacing.y : itemSize.x + spacing.x;
    return step > 0 ? step : 0;
}

int UListView::GetMaxShowItemNum() {
    const float step = Step();
    if (step <= 0) return 0;
    const float view = layout == Layout::Vertical ? scrollRectSize.y : scrollRectSize.x;
    // The extra row covers a view that cuts both its first and last row. For a view of 500 and a
    // step of 110, ceil gives 5 and the result is 6.
    return static_cast<int>(std::ceil(view / step)) + 1;
}

int UListView::GetStartIndex() {
    const engine::SceneObject* holder = content.Get();
    const float step = Step();
    if (!holder || step <= 0) return 0;
    const engine::Vec2 at = holder->Transform().AnchoredPosition();
    // Scrolling forward moves the content up or to the left, hence the opposite signs.
    const float offset = layout == Layout::Vertical ? at.y : -at.x;
    // The range is checked in double before the cast, so a huge offset cannot overflow int. Offset
    // 250 with step 110 gives 2.
    const double index = std::trunc(static_cast<double>(offset) / step);
    if (index < 0 || index >= GetDataCount()) return 0;
    return static_cast<int>(index);
}

engine::Vec2 UListView::GetContentSize() {
    const float n = static_cast<float>(GetDataCount());
    // n rows have n - 1 gaps; an empty list must not get a negative one. Three rows of 100 with
    // spacing 10 make 320.
    const float gaps = std::max(n - 1, 0.0f);
    if (layout == Layout::Vertical) return {scrollRectSize.x, spacing.y * gaps + itemSize.y * n};
    return {spacing.x * gaps + itemSize.x * n, scrollRectSize.y};
}

engine::Vec2 UListView::GetItemAnchorPos(int index) {
    const engine::Vec2 size = content ? content->Transform().Size() : engine::Vec2{};
    const float i = static_cast<float>(index);
    engine::Vec2 at{};
    if (layout == Layout::Vertical) {
        // In that 320 content the row centres lie at 110, 0 and -110. An alignment not tested
        // below leaves the cross axis at 0, which is centred.
        at.y = size.y / 2 - itemSize.y / 2 - (itemSize.y + spacing.y) * i;
        if (alignment == Alignment::Left)
            at.x = -(size.x - itemSize.x) / 2;
        else if (alignment == Alignment::Right)
            at.x = (size.x - itemSize.x) / 2;
    } else {
        at.x = itemSize.x / 2 - size.x / 2 + (itemSize.x + spacing.x) * i;
        if (alignment == Alignment::Top)
            at.y = (size.y - itemSize.y) / 2;
        else if (alignment == Alignment::Bottom)
            at.y = -(size.y - itemSize.y) / 2;
    }
    return at;
}

engine::SceneObject* UListView::GetItemGameObject(int index) {
    const auto slot = static_cast<std::size_t>(index);
    // Refresh asks for slots in ascending order from 0, so an appended row lands at its own slot.
    if (slot >= lstItems.size()) {
        engine::SceneObject* prefab = itemPrefab.Get();
        if (!prefab) return nullptr;
        engine::SceneObject* row = GetScene().Clone(*prefab, content.Get());
        row->SetActive(true);
        lstItems.emplace_back(row);
        return row;
    }
    engine::SceneObject* row = lstItems[slot].Get();
    if (row && !row->ActiveSelf()) row->SetActive(true);
    return row;
}

void UListView::HideNonuseableItems() {
    // A negative count is raised to 0 before the cast; otherwise it would wrap to a huge slot and
    // hide nothing.
    for (std::size_t slot = static_cast<std::size_t>(std::max(0, GetCurrentShowItemNum()));
         slot < lstItems.size(); ++slot)
        if (engine::SceneObject* row = lstItems[slot].Get(); row && row->ActiveSelf()) row->SetActive(false);
}

engine::Vec2 UListView::GetItemSize(int) { return itemSize; }

} // namespace QM
