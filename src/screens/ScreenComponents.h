#pragma once
// Registers the game panels' component types with the template loader, under their class names.
void RegisterScreenComponents();
