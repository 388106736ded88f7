// The message box's Qt side, for the platform's own callers: the program
// reaches it through AfxMessageBox and CWnd::MessageBox.
#pragma once
#include "platform/ui/msgbox.h"

class QWidget;
class QString;

// Shows a message box (or asks the installed test responder) and returns
// IDOK, IDYES ... The owner may be null.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type, UINT helpId = 0);
