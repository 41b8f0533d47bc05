#pragma once
// The device screen as the runtime sees it: size in pixels and the safe area. Settable for tests.
#include "engine/core/Math.h"

namespace engine {

struct Screen {
    int width = 750;
    int height = 1334;
    Rect safeArea{0, 0, 750, 1334};
    float dpi = 326;

    void SetSize(int w, int h) {
        width = w;
        height = h;
        safeArea = Rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
    }
};

class Component;

// The screen of the runtime that `c`'s scene belongs to; the current runtime's for a component outside a
// scene, and a default screen when there is no runtime at all.
const Screen& ScreenOf(const Component& c);

} // namespace engine
