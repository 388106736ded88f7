// The message boxes of the settings code, through the program's one message
// box (AfxMessageBox); an error box is preceded by the error beep.
#pragma once
#include "platform/ui/msgbox.h"

class CString;

int VelnaroAlert(const CString& text, UINT type);
