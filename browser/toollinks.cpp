/*
 * Keeps a registered tool for each of the four interfaces and hands it out by reference. With none
 * registered, callers get a default whose opening methods, defined here, only show the
 * not-available message.
 */
#include "browser/toollinks.h"

#include "core/cmdtargets.h"
#include "platform/base/registered.h"

void RegisterFtpLinkTool(IFtpLinkTool* pTool) { Registered<IFtpLinkTool>() = pTool; }
void RegisterMailLinkTool(IMailLinkTool* pTool) { Registered<IMailLinkTool>() = pTool; }
void RegisterNewsLinkTool(INewsLinkTool* pTool) { Registered<INewsLinkTool>() = pTool; }
void RegisterTelnetLinkTool(ITelnetLinkTool* pTool) { Registered<ITelnetLinkTool>() = pTool; }
IFtpLinkTool& FtpLinkTool() { return RegisteredOrDefault<IFtpLinkTool>(); }
IMailLinkTool& MailLinkTool() { return RegisteredOrDefault<IMailLinkTool>(); }
INewsLinkTool& NewsLinkTool() { return RegisteredOrDefault<INewsLinkTool>(); }
ITelnetLinkTool& TelnetLinkTool() { return RegisteredOrDefault<ITelnetLinkTool>(); }

void IFtpLinkTool::OpenFtpLink(LPCTSTR, int, LPCTSTR) { ShowNotAvailable(); }
void IMailLinkTool::ComposeMailTo(LPCTSTR) { ShowNotAvailable(); }
// Cancelled, not NoNewsWindow, is the answer, since the latter would make the browser ask for a
// news monitor to open.
int INewsLinkTool::AddNewsGroup(LPCTSTR)
{
    ShowNotAvailable();
    return Cancelled;
}
void ITelnetLinkTool::OpenTelnetLink(LPCTSTR, int) { ShowNotAvailable(); }
