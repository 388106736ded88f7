// The main frame's scene-item commands that belong to the clocks, monitors
// and library: the application's command seam calls this first.
#pragma once
#include "platform/base/wintypes.h"

class CFrameWnd;

// 29119..29126 set up clock (id - 29119), 29146..29153 open news monitor
// (id - 29145), 29115 rebuilds the library scene while scene 1 is shown.
// FALSE for any other command.
BOOL OnSceneItemCommand(UINT nID, CFrameWnd* frame);

// Puts OnSceneItemCommand in front of the application's command seam
// (CAppServices::frameCommand); call it after that seam is filled.
void RegisterSceneItemCommands();
