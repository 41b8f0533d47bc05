/*
 * Fills a list by reusing or cloning rows, then moves the program-wide selection to its first row.
 * Init calls PrepareRow and binds the row item by item, and Finish hides the surplus and selects.
 * Later choices go through the callback built by ClickAction.
 */
#include "framework/widgets/SelectList.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

SelectItem::Action SelectList::ClickAction(SelectItem::Action selectAction) {
    // Captures only the select action, not the list, since CurrentItem is static.
    return [selectAction = std::move(selectAction)](SelectItem* row) {
        if (SelectItem* current = CurrentItem.Get()) current->UnSelection();
        // CurrentItem still holds the previous row while the action runs here; in Finish it
        // already holds the new one.
        if (selectAction) selectAction(row);
        CurrentItem.Reset(row);
        row->onSelection();
    };
}

SelectItem* SelectList::PrepareRow(std::size_t index) {
    SelectItem* row = index < SelectItemList.size() ? SelectItemList[index].Get() : nullptr;
    if (!row) {
        engine::SceneObject* original = withdrawItem.Get();
        if (!original) {
            engine::Log::Error("SelectList on '" + Owner().Path() + "': no row template (withdrawItem)");
            return nullptr;
        }
        engine::SceneObject* copy = GetScene().Clone(*original, &Owner());
        row = copy->Get<SelectItem>();
        if (!row) {
            engine::Log::Error("SelectList on '" + Owner().Path() + "': the row template '" +
                               original->Name() + "' has no SelectItem");
            // Removes the useless copy so that it does not stay behind as a child of the list.
            GetScene().Destroy(copy);
            return nullptr;
        }
        // A row destroyed from outside is replaced in its place.
        if (index < SelectItemList.size())
            SelectItemList[index].Reset(row);
        else
            SelectItemList.emplace_back(row);
    }
    engine::SceneObject& o = row->Owner();
    if (o.Parent() != &Owner()) o.SetParent(&Owner(), false);
    o.Transform().SetLocalScale(engine::Vec3::One());
    o.Transform().SetLocalPosition({0, 0, 0});
    // Undoes the hiding by Finish in an earlier, shorter fill.
    o.SetActive(true);
    return row;
}

void SelectList::Finish(std::size_t bound, const SelectItem::Action& selectAction) {
    // With 5 rows and 3 items, rows 3 and 4 are hidden and kept for a longer fill.
    for (std::size_t i = bound; i < SelectItemList.size(); ++i)
        if (SelectItem* row = SelectItemList[i].Get()) row->Owner().SetActive(false);
    // The current row may belong to another list, so binding this list's rows need not have
    // deselected it.
    if (SelectItem* current = CurrentItem.Get()) current->UnSelection();
    CurrentItem.Reset();
    if (bound == 0) return;
    SelectItem* first = SelectItemList[0].Get();
    if (!first) return;
    CurrentItem.Reset(first);
    first->onSelection();
    if (selectAction) selectAction(first);
}

// Copies start without rows, so the template is the only handle to remap.
void SelectList::RemapReferences(const engine::CloneMap& map) { map.Remap(withdrawItem); }
