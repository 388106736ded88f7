// The browser's answer to the macro commands of its pages: it fetches the
// update files itself and hands each word that fills a tool's data to that
// tool (browser/toollinks.h).
#pragma once
#include "browser/toollinks.h"
#include "html/macrotag.h"

class CBrowserMacroTools : public IMacroTools {
public:
    void AddressBook(Element_VELNARO& step) override { MailLinkTool().RunAddressBookCommand(step); }
    void EMail(Element_VELNARO& step) override { MailLinkTool().RunEMailCommand(step); }
    void Newsroom(Element_VELNARO& step) override { NewsLinkTool().RunNewsroomCommand(step); }
    void MailFolder(Element_VELNARO& step) override { MailLinkTool().RunMailFolderCommand(step); }
    void FtpSite(Element_VELNARO& step) override { FtpLinkTool().RunFtpSiteCommand(step); }
    void TelnetSite(Element_VELNARO& step) override { TelnetLinkTool().RunTelnetSiteCommand(step); }
    // An HTTP retrieval into the file, bound to a document nobody sees, that
    // tells the machine when it ends, whether or not it succeeded.
    BOOL DownloadUpdate(CMacroMachine* pMachine, const CString& strAddress, const CString& strPath) override;
};
