#pragma once
// Base of a recycling list on a scroll view's object: only the rows that can be visible exist, and when
// the list scrolls far enough for another first row to show, the same row objects move and are bound to
// other data items. Subclasses give the geometry (how many rows fit, where a row goes, which item comes
// first) and the rows.
//
// The first SetData builds the list: it takes the scroll view of the same object, restricts it to the
// list's direction, makes a "content" child (pivot and anchors at the top-left) that becomes the scroll
// view's content, measures the scroll view once and, with `needMask`, clips the rows with a nearly
// transparent image and a mask. Every SetData and every scroll that changes the first visible index
// refreshes: the content takes its full size and the visible slots are bound to items from the first
// visible one on; scrolling within one row rebinds nothing.
//
// A click on the list (one that no row handles itself) is tested against the visible rows and reaches
// OnClick with the index of the item hit; in the gaps between rows, and before the first SetData, it
// reaches nothing.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/input/Events.h"
#include "sdk/ui/list/Layout.h"

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class SceneObject;
class ScrollRect;
} // namespace engine

namespace QM {

class IUListView : public engine::Component, public engine::IPointerClickHandler {
  public:
    using ListData = std::vector<std::any>;
    using OnClickListener = std::function<void(const std::any& item)>;

    IUListView() = default;
    // A copy keeps the template's settings; it is built anew by its own first SetData.
    IUListView(const IUListView& other)
        : engine::Component(other), layout(other.layout), spacing(other.spacing), needMask(other.needMask) {}

    // Template fields.
    Layout layout = Layout::Vertical;
    // Gap between columns (x) and between rows (y).
    engine::Vec2 spacing{};
    bool needMask = false;

    engine::Ref<engine::ScrollRect> scrollRect;
    bool initialized = false;
    engine::Ref<engine::SceneObject> content;
    // Size of the list's rectangle when it was built.
    engine::Vec2 scrollRectSize{};
    // First visible index at the last refresh a scroll caused.
    int lastStartInex = 0;
    // The items, shared with the owner: a refresh reads them as they are then.
    std::shared_ptr<ListData> lstData;
    // Screen point of the list's top-left corner, worked out at each click.
    engine::Vec2 leftTopCorner{};
    bool leftTopCornerInit = false;
    OnClickListener onClickListener;

    // Builds the list on the first call, keeps `data` and refreshes. Null counts as an empty list.
    void SetData(std::shared_ptr<ListData> data);
    // The callback handed to every row at its next binding.
    void SetOnClickListener(OnClickListener listener) { onClickListener = std::move(listener); }
    // min(GetMaxShowItemNum(), item count - GetStartIndex()).
    int GetCurrentShowItemNum();

    void OnPointerClick(engine::PointerEventData& e) override;
    // The scroll view's position changed: refreshes when the first visible index moved.
    void OnScrollValueChanged(engine::Vec2 position);

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    virtual void Init();
    // Hooks, empty here: an item was clicked; the list shows `progress` (0 to 1) of its items.
    virtual void OnClick(int /*index*/) {}
    virtual void OnProgress(float /*progress*/) {}
    // The number of items; 1 before any list was set.
    virtual int GetDataCount();
    virtual int GetMaxShowItemNum() = 0;
    virtual engine::Vec2 GetContentSize() = 0;
    // Centre of item `index`'s row relative to the content's centre.
    virtual engine::Vec2 GetItemAnchorPos(int index) = 0;
    virtual int GetStartIndex() = 0;
    // The row object of visible slot `index`, made or activated as needed; null when there is none.
    virtual engine::SceneObject* GetItemGameObject(int index) = 0;
    virtual void HideNonuseableItems() = 0;
    virtual engine::Vec2 GetItemSize(int index) = 0;

    // Lays the content out and binds the visible rows from the current scroll position.
    void Refresh();

  private:
    // The list's click point relative to the content's centre, in the content's units.
    bool ClickPointInContent(engine::Vec2 screen, engine::Vec2& q);
};

} // namespace QM
