#pragma once
// How a panel behaves when another panel hides the rest (only UIManager::HideOthers reads it).
enum class UIType : int {
    Fixed = 0,
    Single = 1,
    Normal = 2,
};
