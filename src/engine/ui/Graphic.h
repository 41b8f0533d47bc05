#pragma once
// Base of visible UI elements (Image, Text): colour and whether it catches pointer raycasts. Nothing is
// drawn; every visual property is state.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Nearest enclosing canvas (null when the graphic is not under one).
    Canvas* GetCanvas() const;
};

} // namespace engine
