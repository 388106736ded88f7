// The scene layer's part of the application: the scene template's classes,
// the splash, the palettes, the installation's default data and the scene
// host, registered with the application core at start-up.
#pragma once

class CSceneDoc;

// Fills the scene members of the application services, registers the scene
// template's classes and installs the application's scene host.
void RegisterSceneLayer();

// The Scene Properties dialog (resource 126) on a scene's fields; FALSE on
// Cancel, when nothing is changed.
bool RunScenePropertiesDialog(CSceneDoc& doc);
