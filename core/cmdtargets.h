// The main frame's commands beyond its own: each layer above the core
// registers one command target at start-up (its own message map, with
// ON_COMMAND handlers and ON_UPDATE_COMMAND_UI enabling), and
// CMainFrame::OnCmdMsg offers them what its own routing left, in the order
// they were registered. Commands of windows this version does not have end
// at a last target that says so.
#pragma once
#include "platform/ui/cmdtarget.h"
#include "resources/strings.h"

class CWnd;

void RegisterCommandTarget(CCmdTarget* pTarget);
// Tests take their targets back.
void UnregisterCommandTarget(CCmdTarget* pTarget);

// The registered targets, then the not-available one.
BOOL RouteToCommandTargets(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

// Tells the user that what was asked for is not in this version.
void ShowNotAvailable();
// Whether a command's handler is the last target's notice (the wiring test).
BOOL IsNotAvailableTarget(const CCmdTarget* pTarget);
