#include "mail/mailwiring.h"

#include "browser/toollinks.h"
#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "mail/addrbook.h"
#include "mail/addrbookwnd.h"
#include "mail/macromail.h"
#include "mail/mailboxes.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgwindows.h"
#include "mail/spelldlg.h"
#include "platform/ui/frame.h"
#include "mail/maildoc.h"
#include "mail/mailframe.h"
#include "core/cmdtargets.h"
#include "platform/ui/cmdtarget.h"
#include "resources/commands.h"
#include "resources/templates.h"

namespace {

// Start-up loads the list and hands it to the directory manager and the user
// list; exit saves it.
class CMailLayerServices : public IMailServices {
public:
    void LoadMailboxes() override
    {
        CDirManager* pDirs = g_pApp ? g_pApp->GetDirManager() : nullptr;
        if (!pDirs)
            return;
        CMailboxData& boxes = Mailboxes();
        RemoveStaleMailScratchFiles(pDirs->GetUsersDirectory(), pDirs->GetBaseDirectory());
        boxes.SetDirectories(pDirs->GetMailDirectory(), pDirs->GetBaseDirectory());
        boxes.Load();
        pDirs->SetMailSources(&g_pApp->GetUserPreferences()->m_mail, boxes.GetLookup());
        RegisterUserMailboxRelease(boxes.GetReleaseHandler());
    }
    void SaveMailboxes() override
    {
        if (!Mailboxes().GetMailRoot().IsEmpty())
            Mailboxes().Save();
    }
    // The mail address changed with no account name set: the old address's
    // mailbox loses a user (at none the user is asked whether to keep its
    // mail), the new one's is found or added. Each saves the list.
    void ReleaseMailbox(LPCTSTR lpszAddress) override { Mailboxes().ReleaseMailbox(lpszAddress); }
    void FindOrAddMailbox(LPCTSTR lpszAddress) override { Mailboxes().FindOrAddMailbox(lpszAddress); }
    // The shared address book of the logged-in user, read on first use.
    CAddrBookBase* CreateAddressBook() override { return CreateUserAddressBook(); }
    int CloseMessageWindows() override { return CloseMailMessageWindows(); }
    BOOL IsServerMailRemovalUnlocked() override { return ::IsServerMailRemovalUnlocked(); }
    // A new message as is (to the address, when one is given), through the
    // mail window, which takes the header.
    void ComposeMessageTo(CFrameWnd* pMailFrame, LPCTSTR lpszTo) override
    {
        auto* pOwner = dynamic_cast<IMessageWindowOwner*>(pMailFrame);
        if (!pOwner)
            return;
        auto* pHeader = new CMsgHeader;
        if (lpszTo && *lpszTo)
            pHeader->SetField("To", lpszTo);
        pOwner->OnComposeOpen(pHeader);
    }
    int SpellCheckText(CString& rText, CWnd* pParent, BOOL bForce) override
    {
        return ::SpellCheckText(rText, pParent, bForce);
    }
};

// Compose Mail of the other windows' pop-up menus, when it reaches the main
// frame: the mail window opens and composes a new message.
class CComposeMailCommand : public CCmdTarget {
public:
    afx_msg void OnComposeMail()
    {
        if (!g_pApp)
            return;
        if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
            pMail->ActivateFrame(-1);
            MailServices().ComposeMessageTo(pMail, "");
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CComposeMailCommand, CCmdTarget)
    ON_COMMAND(ID_COMPOSE_MAIL, OnComposeMail)
END_MESSAGE_MAP()

// A "mailto:" link of a page: the mail window comes up with a new message
// to the link's address. The mail commands of the browser's macro pages.
class CMailLinks : public IMailLinkTool {
public:
    void ComposeMailTo(LPCTSTR pszAddress) override
    {
        if (!g_pApp)
            return;
        if (CFrameWnd* pMail = g_pApp->OpenMailWindow()) {
            pMail->ActivateFrame(-1);
            MailServices().ComposeMessageTo(pMail, pszAddress);
        }
    }
    void RunAddressBookCommand(Element_VELNARO& step) override { RunMacroAddressBook(step); }
    void RunEMailCommand(Element_VELNARO& step) override { RunMacroEMail(step); }
    void RunMailFolderCommand(Element_VELNARO& step) override { RunMacroMailFolder(step); }
};

}  // namespace

void RegisterMailLayer()
{
    static CMailLayerServices s_services;
    RegisterMailServices(&s_services);
    RegisterAddressBookCommand();
    RegisterMessageWindows();
    RegisterToolTemplateClasses(IDR_MAIL, RUNTIME_CLASS(CMailDoc), RUNTIME_CLASS(CMailFrame), RUNTIME_CLASS(CMailView));
    static CComposeMailCommand s_compose;
    RegisterCommandTarget(&s_compose);
    static CMailLinks s_links;
    RegisterMailLinkTool(&s_links);
}
