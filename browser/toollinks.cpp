#include "browser/toollinks.h"

#include "core/cmdtargets.h"

namespace {
IFtpLinkTool* s_pFtpTool = nullptr;
IMailLinkTool* s_pMailTool = nullptr;
INewsLinkTool* s_pNewsTool = nullptr;
ITelnetLinkTool* s_pTelnetTool = nullptr;

// The registered object, or the interface's own defaults.
template <class T> T& RegisteredOr(T* pRegistered)
{
    static T s_default;
    return pRegistered ? *pRegistered : s_default;
}
}  // namespace

void RegisterFtpLinkTool(IFtpLinkTool* pTool) { s_pFtpTool = pTool; }
void RegisterMailLinkTool(IMailLinkTool* pTool) { s_pMailTool = pTool; }
void RegisterNewsLinkTool(INewsLinkTool* pTool) { s_pNewsTool = pTool; }
void RegisterTelnetLinkTool(ITelnetLinkTool* pTool) { s_pTelnetTool = pTool; }
IFtpLinkTool& FtpLinkTool() { return RegisteredOr(s_pFtpTool); }
IMailLinkTool& MailLinkTool() { return RegisteredOr(s_pMailTool); }
INewsLinkTool& NewsLinkTool() { return RegisteredOr(s_pNewsTool); }
ITelnetLinkTool& TelnetLinkTool() { return RegisteredOr(s_pTelnetTool); }

void IFtpLinkTool::OpenFtpLink(LPCTSTR, int, LPCTSTR) { ShowNotAvailable(); }
void IMailLinkTool::ComposeMailTo(LPCTSTR) { ShowNotAvailable(); }
int INewsLinkTool::AddNewsGroup(LPCTSTR)
{
    ShowNotAvailable();
    return Cancelled;
}
void ITelnetLinkTool::OpenTelnetLink(LPCTSTR, int) { ShowNotAvailable(); }
