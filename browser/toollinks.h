// The tools that take over the addresses the browser does not show itself:
// the FTP window, mail, news and Telnet. Those folders sit above the
// browser, so each tool implements its interface and registers it at
// start-up. Until a tool registers, the default tells the user that the
// feature is not available.
#pragma once
#include "platform/base/wintypes.h"

// Opens the FTP window and connects it anonymously to host and port, in the
// folder given (empty: the site's home folder), bringing the window to the
// top.
class IFtpLinkTool {
public:
    virtual ~IFtpLinkTool() = default;
    virtual void OpenFtpLink(LPCTSTR pszHost, int nPort, LPCTSTR pszFolder);
};

// Opens the mail window and a new message to the address.
class IMailLinkTool {
public:
    virtual ~IMailLinkTool() = default;
    virtual void ComposeMailTo(LPCTSTR pszAddress);
};

// Adds a newsgroup to the open news window as a source and updates it at
// once; with no news window open, the user first picks a news monitor to
// open. The default answers Cancelled.
class INewsLinkTool {
public:
    enum { Added, Cancelled, NoNewsWindow };
    virtual ~INewsLinkTool() = default;
    virtual int AddNewsGroup(LPCTSTR pszGroup);
    // Adds a web page to the open news window as a source and brings the
    // window to the top. The default has no news window.
    virtual int AddWebPage(LPCTSTR /*pszAddress*/, LPCTSTR /*pszName*/) { return NoNewsWindow; }
};

// Opens the Telnet window and connects it to host and port, bringing the
// window to the top.
class ITelnetLinkTool {
public:
    virtual ~ITelnetLinkTool() = default;
    virtual void OpenTelnetLink(LPCTSTR pszHost, int nPort);
};

// The registered tool, or the default. Null puts the default back (tests,
// shutdown).
void RegisterFtpLinkTool(IFtpLinkTool* pTool);
void RegisterMailLinkTool(IMailLinkTool* pTool);
void RegisterNewsLinkTool(INewsLinkTool* pTool);
void RegisterTelnetLinkTool(ITelnetLinkTool* pTool);
IFtpLinkTool& FtpLinkTool();
IMailLinkTool& MailLinkTool();
INewsLinkTool& NewsLinkTool();
ITelnetLinkTool& TelnetLinkTool();
