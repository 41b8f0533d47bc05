#pragma once
// The recycling list with one row template, in a single column (Vertical) or a single row
// (Horizontal). Rows are copies of `itemPrefab`, made when a slot is first needed and never destroyed:
// slots beyond the visible count are deactivated and reused later, so at most GetMaxShowItemNum() rows
// exist however long the data. The row size is measured from the template when the list is built.
//
// Geometry, along the list with step = row size + spacing: ceil(view length / step) + 1 rows fit; the
// first visible item is the content's scroll offset / step, truncated, and counts as 0 when negative
// (overscrolled before the start) or at or beyond the item count (overscrolled past the end: the list
// then binds from the first item again). Across the list, rows sit by `alignment`.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "sdk/ui/list/Alignment.h"
#include "sdk/ui/list/IUListView.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace QM {

class UListView : public IUListView {
    ENGINE_COMPONENT(UListView)

  public:
    UListView() = default;
    // A copy keeps the template's row and alignment; its rows are its own.
    UListView(const UListView& other)
        : IUListView(other), itemPrefab(other.itemPrefab), alignment(other.alignment) {}

    // Template fields: the row template (an object carrying an IUListItemView) and the alignment.
    engine::Ref<engine::SceneObject> itemPrefab;
    Alignment alignment = Alignment::Mid;
    // The rows made so far, by slot.
    std::vector<engine::Ref<engine::SceneObject>> lstItems;
    // The row size, measured from the row template.
    engine::Vec2 itemSize{};

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Init() override;
    int GetMaxShowItemNum() override;
    engine::Vec2 GetContentSize() override;
    engine::Vec2 GetItemAnchorPos(int index) override;
    int GetStartIndex() override;
    engine::SceneObject* GetItemGameObject(int index) override;
    void HideNonuseableItems() override;
    engine::Vec2 GetItemSize(int index) override;

  private:
    // Row size plus spacing along the list (0 when the rows have no length).
    float Step() const;
};

} // namespace QM
