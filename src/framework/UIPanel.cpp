/*
 * Keeps the panel's focus flag and delegates closing to UIManager, clearing the flag afterwards.
 */
#include "framework/UIPanel.h"

#include "framework/UIManager.h"

void UIPanel::Close(bool isDestroy) {
    UIManager::Instance().CloseUI(this, isDestroy);
    IsFocused = false;
}

void UIPanel::OnFocused() { IsFocused = true; }

void UIPanel::OnDisfocused() { IsFocused = false; }
