/*
 * Puts the form's address into a yes-or-no question and reports the answer.
 */
#include "browser/resendform.h"

#include "common/url.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"

BOOL AskToSendFormAgain(const URL& url)
{
    CString strText;
    strText.Format("This page is the answer to a form sent to %s. To show it again, the form's data must be sent "
                   "again (an order or a message it sent would be sent twice).\n\nSend the form again?",
                   url.GetText().c_str());
    // No is the default button, so a hasty Enter does not post the form again.
    return AfxMessageBox(strText, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
