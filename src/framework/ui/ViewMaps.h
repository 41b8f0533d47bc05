#pragma once
// The screen registry: which template every EnumUI id is made from (paths relative to the resource
// folder's templates). FirstTimeCompound has no template and is not registered.
class UIManager;

class ViewMaps {
  public:
    // Registers every screen with `manager`.
    static void RegisterUI(UIManager& manager);
    // The same with UIManager::Instance().
    static void RegisterUI();
    // No widget exists: registers nothing.
    static void RegisterWidget();
};
