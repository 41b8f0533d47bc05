/*
 * Decides which graphics lie under a screen point and in what order. Both public entry points rest
 * on the same per-graphic test, which runs the graphic's own flags first and then its rectangle,
 * canvas groups, masks and filters, stopping at the first refusal. RaycastAll walks the scene
 * tree, tags every graphic with a running number, and sorts the hits so that the front entry is
 * the one that receives the event.
 */
#include "engine/ui/input/GraphicRaycaster.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

#include <algorithm>

namespace engine {

namespace {

// Walks from the graphic's object up through its parents; a single live filter that refuses the
// point ends the walk with false. Components on the canvas's own object are asked before the
// boundary test, so a filter placed there still counts. With canvas B nested in canvas A and not
// overriding sorting, the boundary moves from B to A and the walk goes on; if B overrides sorting,
// it stops at B.
bool FiltersPass(const SceneObject& start, const Canvas& canvas, Vec2 screen, const Camera* cam) {
    const Canvas* boundary = &canvas;
    for (const SceneObject* o = &start; o; o = o->Parent()) {
        for (auto& c : o->Components()) {
            if (!c->IsLive()) continue;
            if (auto* filter = dynamic_cast<const IRaycastFilter*>(c.get()))
                if (!filter->IsRaycastLocationValid(screen, cam)) return false;
        }
        if (o == boundary->OwnerPtr()) {
            if (boundary->overrideSorting) return true;
            boundary = boundary->ParentCanvas();
            if (!boundary) return true;
        }
    }
    return true;
}

bool CatchesIn(const Graphic& g, Vec2 screen, const Canvas*& canvasOut) {
    if (!g.IsLive() || !g.raycastTarget) return false;
    const Canvas* canvas = g.GetCanvas();
    if (!canvas) return false;
    const SceneObject& obj = g.Owner();
    const Camera* cam = canvas->EventCamera();
    if (!Canvas::RectangleContainsScreenPoint(obj, screen, cam)) return false;
    if (!CanvasGroup::BlocksRaycastsAt(obj)) return false;
    if (!Mask::IsPointVisible(obj, screen, cam)) return false;
    if (!FiltersPass(obj, *canvas, screen, cam)) return false;
    canvasOut = canvas;
    return true;
}

} // namespace

bool GraphicRaycaster::Catches(const Graphic& graphic, Vec2 screen) {
    const Canvas* canvas = nullptr;
    return CatchesIn(graphic, screen, canvas);
}

std::vector<RaycastResult> GraphicRaycaster::RaycastAll(const Scene& scene, Vec2 screen) {
    struct Hit {
        RaycastResult result;
        std::size_t order;
    };
    std::vector<Hit> hits;
    std::size_t order = 0;
    scene.Root().VisitSubtree([&](const SceneObject& o) {
        if (!o.ActiveInHierarchy()) return false;
        for (auto& c : o.Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g) continue;
            // Counted before the hit test, so the number is the graphic's place in tree order,
            // gaps included. It is unique per graphic, which leaves the sort below no ties and
            // makes the result deterministic although std::sort is not stable.
            ++order;
            const Canvas* canvas = nullptr;
            if (!CatchesIn(*g, screen, canvas)) continue;
            RaycastResult r;
            r.object.Reset(const_cast<SceneObject*>(&o));
            r.graphic.Reset(g);
            r.screenPosition = screen;
            r.sortingOrder = canvas->EffectiveSortingOrder();
            hits.push_back({r, order});
        }
        return true;
    });
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.result.sortingOrder != b.result.sortingOrder)
            return a.result.sortingOrder > b.result.sortingOrder;
        return a.order > b.order;
    });
    std::vector<RaycastResult> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(std::move(h.result));
    return out;
}

} // namespace engine
