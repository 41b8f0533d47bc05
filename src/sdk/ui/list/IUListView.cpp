/*
 * Drives a list whose few row objects are rebound to whichever items are in view. SetData builds
 * the hierarchy once and refreshes; a scroll event refreshes again when the first visible index
 * has changed. Both paths meet in Refresh, which asks the subclass for sizes, positions and row
 * objects and applies the answers to the content. Clicks are resolved by geometry through the same
 * hooks, so hit areas follow row placement.
 */
#include "sdk/ui/list/IUListView.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Selectable.h"
#include "sdk/ui/list/IUListItemView.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace QM {

namespace {
// The clipping image is all but invisible: it only gives the mask a shape and the list a hit area.
constexpr engine::Color kMaskColor{1, 1, 1, 5.0f / 255.0f};
} // namespace

void IUListView::RemapReferences(const engine::CloneMap& map) {
    map.Remap(scrollRect);
    map.Remap(content);
}

void IUListView::SetData(std::shared_ptr<ListData> data) {
    if (!initialized) {
        Init();
        initialized = true;
    }
    // Refresh dereferences lstData for the rows it binds, so null is replaced by an empty list
    // here.
    lstData = data ? std::move(data) : std::make_shared<ListData>();
    Refresh();
}

int IUListView::GetDataCount() { return lstData ? static_cast<int>(lstData->size()) : 1; }

int IUListView::GetCurrentShowItemNum() {
    return std::min(GetMaxShowItemNum(), GetDataCount() - GetStartIndex());
}

void IUListView::Init() {
    engine::SceneObject& self = Owner();
    scrollRect = self.Get<engine::ScrollRect>();
    if (engine::ScrollRect* scroll = scrollRect.Get()) {
        // A scroll event raised while Init still runs is dropped, because initialized is set only
        // after Init returns.
        scroll->onValueChanged.AddListener(this,
                                           [this](engine::Vec2 position) { OnScrollValueChanged(position); });
        scroll->vertical = layout == Layout::Vertical;
        scroll->horizontal = layout == Layout::Horizontal;
    } else {
        engine::Log::Error("IUListView: no scroll view on " + self.Path() + "; the list cannot scroll");
    }

    engine::SceneObject* holder = GetScene().CreateObject("content", &self);
    engine::RectTransform& t = holder->Transform();
    // With this pivot and these anchors the content grows right and down from the list's corner,
    // and its anchored position is the plain scroll offset from which UListView derives the start
    // index.
    t.SetPivot({0, 1});
    t.SetAnchorMin({0, 1});
    t.SetAnchorMax({0, 1});
    t.SetAnchoredPosition({0, 0});
    t.SetLocalScale({1, 1, 1});
    content = holder;
    if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->content = holder;

    scrollRectSize = self.Transform().Size();

    if (needMask) {
        // The mask takes its shape from a graphic, so one is added only where the object has none;
        // an existing graphic keeps its colour.
        if (!self.Get<engine::Graphic>()) self.Add<engine::Image>()->color = kMaskColor;
        if (!self.Get<engine::Mask>()) self.Add<engine::Mask>();
    }
}

void IUListView::Refresh() {
    engine::SceneObject* holder = content.Get();
    if (!holder) return;
    // The size must be set before the loop: UListView's GetItemAnchorPos measures from the
    // content's current size.
    holder->Transform().SetSizeDelta(GetContentSize());

    const int start = GetStartIndex();
    // i counts row slots and d counts items: with start 5 and six rows shown, slots 0 to 5 take
    // items 5 to 10.
    int d = std::max(0, start);
    const int shown = std::min(GetMaxShowItemNum(), GetDataCount() - start);
    for (int i = 0; i < shown; ++i, ++d) {
        engine::SceneObject* row = GetItemGameObject(i);
        if (!row) continue;
        if (row->Parent() != holder) row->SetParent(holder, true);
        engine::RectTransform& t = row->Transform();
        t.SetAnchorMin({0.5f, 0.5f});
        t.SetAnchorMax({0.5f, 0.5f});
        t.SetPivot({0.5f, 0.5f});
        t.SetAnchoredPosition(GetItemAnchorPos(d));
        t.SetLocalScale({1, 1, 1});
        if (auto* view = row->Get<IUListItemView>())
            view->SetData((*lstData)[static_cast<std::size_t>(d)], onClickListener);
    }
    HideNonuseableItems();

    // With 20 items and room for 6 the divisor is 16, so start 0 gives 1/16 and start 15 gives 1.
    // The lower bound of 1 keeps the divisor positive when the data is shorter than the view.
    const float progress = static_cast<float>(std::max(0, start) + 1) /
                           static_cast<float>(std::max(1, GetDataCount() - GetMaxShowItemNum() + 2));
    OnProgress(std::clamp(progress, 0.0f, 1.0f));
}

void IUListView::OnScrollValueChanged(engine::Vec2) {
    if (!initialized) return;
    const int start = GetStartIndex();
    if (start < 0 || start == lastStartInex) return;
    Refresh();
    lastStartInex = start;
}

bool IUListView::ClickPointInContent(engine::Vec2 screen, engine::Vec2& q) {
    const engine::SceneObject* holder = content.Get();
    if (!holder) return false;
    const engine::Camera* camera = engine::Selectable::EventCameraFor(Owner());
    const engine::Vec3 corner = Owner().Transform().WorldCorners()[1];
    leftTopCorner = camera ? camera->WorldToScreenPoint(corner).xy() : corner.xy();
    leftTopCornerInit = true;
    // Through the content's own transform, so that the test holds at any canvas scale.
    engine::Vec2 local{};
    if (!engine::Canvas::ScreenPointToLocalPoint(*holder, screen, camera, local)) return false;
    // Moves the origin from the content's top-left pivot to its centre, where row positions are
    // measured. In a 400 by 1000 content, local (200, -50) becomes (0, 450).
    q = local - holder->Transform().LocalRect().center();
    return true;
}

void IUListView::OnPointerClick(engine::PointerEventData& e) {
    if (!initialized) return;
    engine::Vec2 q{};
    if (!ClickPointInContent(e.position, q)) return;
    const int shown = GetCurrentShowItemNum();
    const int first = std::max(0, GetStartIndex());
    for (int i = 0; i < shown; ++i) {
        const int d = first + i;
        const engine::Vec2 at = GetItemAnchorPos(d);
        const engine::Vec2 size = GetItemSize(d);
        // Edges count as inside, so where two rows touch the lower index wins.
        if (std::fabs(q.x - at.x) <= size.x / 2 && std::fabs(q.y - at.y) <= size.y / 2) {
            OnClick(d);
            return;
        }
    }
}

} // namespace QM
