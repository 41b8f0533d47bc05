/*
 * Keeps the focus flag in step with the manager's hooks and leaves closing to it.
 */
#include "framework/ui/UIPanel.h"

#include "framework/ui/UIManager.h"

void UIPanel::Close(bool isDestroy) {
    UIManager::Instance().CloseUI(this, isDestroy);
    IsFocused = false;
}

void UIPanel::OnFocused() { IsFocused = true; }

void UIPanel::OnDisfocused() { IsFocused = false; }
