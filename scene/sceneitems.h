// The main frame's scene-item commands that belong to the scene layer:
// 29119..29126 set up clock (id - 29119), 29146..29153 open news monitor
// (id - 29145), 29115 rebuilds the library scene while scene 1 is shown,
// 29116 runs Library Management,
// 32774 edits the active scene's properties. The scene layer registers this
// target with the main frame at start-up.
#pragma once

class CCmdTarget;

CCmdTarget& SceneItemCommands();
