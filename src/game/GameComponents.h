#pragma once
// Template loaders of the game's components. RegisterGameComponents registers every game component
// type with the global component registry under its class name ("Parlor::Game", ...). Call it once at
// start, before any template or scene is loaded; calling it again re-registers the same entries.
void RegisterGameComponents();
