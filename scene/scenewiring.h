// The scene layer's part of the application: the scene template's classes,
// the splash, the palettes and the installation's default data, registered
// with the application core at start-up.
#pragma once

// Fills the scene members of the application services and registers the
// scene template's classes.
void RegisterSceneLayer();
