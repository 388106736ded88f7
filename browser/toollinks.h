// The tools that take over the addresses the browser does not show itself:
// the FTP window, mail, news and Telnet. Those folders sit above the
// browser, so each tool implements its interface and registers it at
// start-up. Until a tool registers, the default tells the user that the
// feature is not available. Each tool also carries out the macro command
// words of the browser's sign-up and update pages that fill its data; until
// it registers, those words do nothing.
#pragma once
#include "platform/base/wintypes.h"

class Element_VELNARO;

// Opens the FTP window and connects it anonymously to host and port, in the
// folder given (empty: the site's home folder), bringing the window to the
// top.
class IFtpLinkTool {
public:
    virtual ~IFtpLinkTool() = default;
    virtual void OpenFtpLink(LPCTSTR pszHost, int nPort, LPCTSTR pszFolder);
    // "FTP_Site": a site added to the site list.
    virtual void RunFtpSiteCommand(Element_VELNARO& /*step*/) {}
};

// Opens the mail window and a new message to the address.
class IMailLinkTool {
public:
    virtual ~IMailLinkTool() = default;
    virtual void ComposeMailTo(LPCTSTR pszAddress);
    // "addressbook": an address-book entry made or filled.
    virtual void RunAddressBookCommand(Element_VELNARO& /*step*/) {}
    // "e-mail": a prepared message in a compose window.
    virtual void RunEMailCommand(Element_VELNARO& /*step*/) {}
    // "mail_folder": a folder with its routing rule.
    virtual void RunMailFolderCommand(Element_VELNARO& /*step*/) {}
};

// Adds a newsgroup to the open news window as a source, updates it at once
// and brings the window to the top; NoNewsWindow when no news window is open
// (the browser then has the user pick a news monitor to open), Cancelled
// when nothing was added (a text that names no group is refused with a
// message first). The default answers Cancelled.
class INewsLinkTool {
public:
    enum { Added, Cancelled, NoNewsWindow };
    virtual ~INewsLinkTool() = default;
    virtual int AddNewsGroup(LPCTSTR pszGroup);
    // Adds a web page to the open news window as a source and brings the
    // window to the top. The default has no news window.
    virtual int AddWebPage(LPCTSTR /*pszAddress*/, LPCTSTR /*pszName*/) { return NoNewsWindow; }
    // "newsroom": a news monitor opened and a source added to the news
    // window.
    virtual void RunNewsroomCommand(Element_VELNARO& /*step*/) {}
};

// Opens the Telnet window and connects it to host and port, bringing the
// window to the top.
class ITelnetLinkTool {
public:
    virtual ~ITelnetLinkTool() = default;
    virtual void OpenTelnetLink(LPCTSTR pszHost, int nPort);
    // "Telnet_Site": a host added to the host list.
    virtual void RunTelnetSiteCommand(Element_VELNARO& /*step*/) {}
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
