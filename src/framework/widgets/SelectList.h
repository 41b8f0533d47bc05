#pragma once
// A radio-style list: one row per data item, made from the row template `withdrawItem` as children of the
// list and reused by later fills (rows are never destroyed by the list).
//
// One row is selected in the whole program at a time (CurrentItem, shared by every list; a weak handle,
// so a destroyed row simply leaves no row selected). Init binds the rows, hides the rows beyond the
// items, deselects the row selected so far, selects row 0 and runs the select action with it; an empty
// list hides every row and leaves no row selected. Choosing a row later deselects the current row, runs
// the select action with the chosen row and makes it current.
#include "framework/widgets/SelectItem.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <vector>

namespace engine {
class SceneObject;
}

class SelectList : public engine::Component {
    ENGINE_COMPONENT(SelectList)
  public:
    SelectList() = default;
    // A copy has the row template but none of the original's rows.
    SelectList(const SelectList& other) : engine::Component(other), withdrawItem(other.withdrawItem) {}

    engine::Ref<engine::SceneObject> withdrawItem;
    static inline engine::Ref<SelectItem> CurrentItem;
    std::vector<engine::Ref<SelectItem>> SelectItemList;

    template <class T>
    const std::vector<engine::Ref<SelectItem>>&
    Init(const std::vector<T>& list, SelectItem::Action InitAction, SelectItem::Action SelectAction,
         SelectItem::Action UnselectAction) {
        SelectItem::Action click = ClickAction(SelectAction);
        std::size_t bound = 0;
        for (; bound < list.size(); ++bound) {
            SelectItem* row = PrepareRow(bound);
            if (!row) break;
            row->Register(list[bound], InitAction, click, UnselectAction);
        }
        Finish(bound, SelectAction);
        return SelectItemList;
    }

    void RemapReferences(const engine::CloneMap& map) override;

  private:
    static SelectItem::Action ClickAction(SelectItem::Action selectAction);
    // Row `index`, made from the template when there is none yet, placed under the list and shown; null
    // (logged) when no row can be made.
    SelectItem* PrepareRow(std::size_t index);
    // Hides the rows from `bound` on and moves the selection to row 0 (none when nothing was bound).
    void Finish(std::size_t bound, const SelectItem::Action& selectAction);
};
