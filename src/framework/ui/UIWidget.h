#pragma once
// A child view that a screen creates inside itself (BaseViewUI::CreateWidget); no state of its own.
#include "framework/ui/BaseViewUI.h"

class UIWidget : public BaseViewUI {
    ENGINE_COMPONENT(UIWidget)
};
