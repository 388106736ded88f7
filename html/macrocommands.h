// The macro commands this folder carries out itself, and what they share.
#pragma once
#include "html/macrotag.h"

class CWnd;

// The window that owns the macro's questions: the one with the keyboard
// focus, else the main window.
CWnd* GetMacroMessageOwner();

// Warns when the restart program the update pages rely on is missing.
void CheckRestartProgram();
