#pragma once
// Base of every game screen: a view that the panel manager opens on a canvas layer, focuses and closes.
#include "framework/ui/BaseViewUI.h"
#include "framework/ui/UIType.h"

class UIPanel : public BaseViewUI {
    ENGINE_COMPONENT(UIPanel)
  public:
    // Canvas layer (index into the root canvas's layer parents); a template setting.
    int layerIndex = 0;
    // The screen's id, set by the panel manager when it first creates the screen.
    int panelId = 0;
    UIType UiType = UIType::Normal;
    // True between OnFocused and OnDisfocused.
    bool IsFocused = false;
    int expressType = 0;

    // Closes the screen through the panel manager (destroyed or parked), then clears IsFocused.
    void Close(bool isDestroy);

    // Focus hooks, after those of BaseViewUI in slot order.
    virtual void OnFocused();
    virtual void OnDisfocused();
};
