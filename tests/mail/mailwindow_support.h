// The mail window made as the application makes it, over a real store in a
// temporary home, with the message windows recorded instead of opened.
#pragma once
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/maildoc.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/mailwiring.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "platform/tempdir.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/pump.h"
#include "support/freshhome.h"
#include "core/usersession.h"
#include "support/openfilteruser.h"
#include "support/toolframe.h"

#include <gtest/gtest.h>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// What the window asked of the message windows.
struct MessageWindowLog {
    std::vector<std::pair<std::string, int>> composed;  // subject, mode
    std::vector<std::string> read;                      // subjects
    void Clear() { composed.clear(), read.clear(); }
};
// The static lives as long as the process, so all tests share one log; SetUp clears it so that
// entries of an earlier test don't show up in the next.
inline MessageWindowLog& WindowLog()
{
    static MessageWindowLog s_log;
    return s_log;
}

inline std::string SubjectOf(const CMsgHeader* p)
{
    // A null header and a header without a Subject field both give an empty string, because a
    // std::string must not be built from a null pointer.
    LPCTSTR s = p ? p->GetField("Subject") : nullptr;
    return s ? s : "";
}

// Stands in for the real frame: a request to compose or read is written to WindowLog() and
// answered with 1, and m_pShown plays the part of the open reader.
class CRecordingMailFrame : public CMailFrame {
    DECLARE_DYNCREATE(CRecordingMailFrame)
public:
    int OpenComposer(CMsgHeader* pHeader, int nMode) override
    {
        WindowLog().composed.emplace_back(SubjectOf(pHeader), nMode);
        return 1;
    }
    int OpenReader(CMsgHeader* pHeader) override
    {
        WindowLog().read.push_back(SubjectOf(pHeader));
        // Remembered so that GetReaderMessage answers as if a reader were open on this message,
        // until CloseReader or the freeing of the header.
        m_pShown = pHeader;
        return 1;
    }
    CMsgHeader* GetReaderMessage() override { return m_pShown; }
    void CloseReader() override { m_pShown = nullptr; }
    int CloseMessageWindows() override { return 1; }
    void OnHeaderFreed(CMsgHeader* pHeader) override
    {
        // Without this, GetReaderMessage would hand out a pointer to a freed header.
        if (pHeader == m_pShown)
            m_pShown = nullptr;
    }
    CMsgHeader* m_pShown = nullptr;
};

class MailWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterVelnaroResources(); }

    // A derived fixture calls this first and changes preferences afterwards, before Open, as these
    // values would overwrite its own.
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (m_home.path() + "/config").c_str(), 1);
        std::filesystem::create_directories(m_home.path() + "/mail");
        Mailboxes().SetDirectories((m_home.path() + "/mail/").c_str(), (m_home.path() + "/").c_str());
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        mail.m_strFullName = "Joe User";
        mail.SetReturnAddress("joe@example.com");
        mail.SetPassword("secret");
        mail.m_strMailServer = "127.0.0.1";
        mail.m_strAccount = "joe";
        // Off, so that opening the window doesn't start a check by itself; a test that wants one
        // sets it back to 1.
        mail.m_bCheckAutomatically = 0;
        mail.m_bKeepBackup = 0;
        m_pStore = Mailboxes().GetFolders();
        CString strDir;
        // The address is the same as the return address set above, and strDir receives the
        // directory for that user's mail.
        Mailboxes().GetUserMailDirectory("joe@example.com", strDir);
        m_pStore->SetMailboxDirectory(strDir);
        m_pStore->SetRootName("Joe User");
        m_pStore->Load(FALSE);
        WindowLog().Clear();
        // The session links the filter to its own login when it is first
        // made (the message windows make it): the test's user comes after.
        UserSession();
        m_filterUser.Register();
    }

    void TearDown() override
    {
        // The window goes before the folders it shows are released. A test may have called Close
        // already; the second call finds null pointers and does nothing.
        Close();
        Mailboxes().ReleaseFolders();
    }

    // A stored message of the folder.
    CMsgHeader* Add(LONG nFolder, const std::string& from, const std::string& subject, const std::string& date,
                    int bRead = 0, const std::string& body = "Hello.\r\n")
    {
        auto* p = new CMsgHeader;
        p->AddField("From", from.c_str());
        p->AddField("To", "joe@example.com");
        p->AddField("Subject", subject.c_str());
        // An empty date leaves the field out altogether, so a test can have a message with no
        // Date.
        if (!date.empty())
            p->AddField("Date", date.c_str());
        p->AddField("Message-Id", ("<" + subject + "@example.com>").c_str());
        p->m_bRead = bRead;
        p->m_nState = CMsgHeader::stateNormal;
        m_pStore->StoreBody(*p, body.c_str());
        // The result of FindFolder is used unchecked, so nFolder must be a folder the loaded store
        // has.
        m_pStore->FindFolder(nFolder)->AddMessage(p);
        return p;
    }

    CDMFolderEntry* Folder(LONG nId) { return m_pStore->FindFolder(nId); }

    BOOL Open()
    {
        // Writes out what the test added with Add before the window is made.
        m_pStore->Save();
        m_pDoc = new CMailDoc;
        m_pFrame = new CRecordingMailFrame;
        // On failure only the frame pointer is dropped; m_pDoc stays set and is deleted by Close
        // in TearDown.
        if (!LoadToolFrame(m_pFrame, m_pDoc, RUNTIME_CLASS(CMailView), IDR_MAIL)) {
            m_pFrame = nullptr;
            return FALSE;
        }
        GetWidget(m_pFrame)->resize(800, 500);
        // Lets the events queued by creating and resizing the window run before the test looks at
        // it.
        RunEventsFor(30);
        return TRUE;
    }

    void Close()
    {
        // The window may already have been destroyed during the test, in which case only the
        // pointers and the document are left to clear.
        if (m_pFrame && IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        delete m_pDoc;
        m_pDoc = nullptr;
    }

    // This and the helpers below go through m_pFrame, so they are valid only between a successful
    // Open and Close.
    CFolderView& Folders() { return *m_pFrame->GetFolderView(); }
    CMsgView& List() { return *m_pFrame->GetMsgView(); }

    std::vector<std::string> TreeRows()
    {
        std::vector<std::string> rows;
        // Indented four blanks a level, so that the nesting shows.
        CFolderTree& tree = Folders().GetTree();
        // A row at level 2 starts with eight blanks, one at level 0 with none.
        for (int r = 0; r < tree.GetRowCount(); ++r)
            rows.push_back(std::string(size_t(tree.GetRowLevel(r)) * 4, ' ') + tree.GetRowText(r).str());
        return rows;
    }
    std::vector<std::string> ListSubjects()
    {
        std::vector<std::string> rows;
        for (int r = 0; r < List().GetList().GetRowCount(); ++r)
            rows.push_back(List().GetList().GetRowText(r, 1).str());
        return rows;
    }
    // Compares the text of column 1, the one ListSubjects returns. The first match wins when
    // subjects repeat, and -1 means no row has it.
    int RowOf(const std::string& subject)
    {
        for (int r = 0; r < List().GetList().GetRowCount(); ++r)
            if (List().GetList().GetRowText(r, 1).str() == subject)
                return r;
        return -1;
    }
    void ShowFolder(LONG nId) { Folders().SelectFolderRow(Folder(nId)); }
    void SelectRows(const std::vector<std::string>& subjects)
    {
        // Row -1 clears the old selection, so that only the named rows end up selected.
        List().GetList().SelectRow(-1);
        for (const std::string& s : subjects)
            List().GetList().SetRowSelected(RowOf(s), TRUE);
        // The first subject named becomes the current row, whatever its place in the list.
        if (!subjects.empty())
            List().GetList().SetCurrentRow(RowOf(subjects.front()));
    }
    // SendMessage returns only after the handler has run, including a dialog it opens, so the
    // answers must be queued with the responder beforehand.
    void Command(UINT nID) { m_pFrame->SendMessage(WM_COMMAND, nID, 0); }
    BOOL Enabled(UINT nID)
    {
        CCmdUI ui;
        ui.m_nID = nID;
        // Asks the frame's own update handlers; TRUE disables a command that has no handler, as in
        // MFC.
        ui.DoUpdate(m_pFrame, TRUE);
        return ui.m_bEnabled;
    }
    std::string Status() { return m_pFrame->GetStatusText().str(); }
    std::string Title()
    {
        CString s;
        m_pFrame->GetWindowText(s);
        return s.str();
    }

    CFreshHome m_home;
    // Quick Read, Save As and the replies ask the content filter first,
    // which needs a user.
    COpenFilterUser m_filterUser{COpenFilterUser::Later};
    CDMFolder* m_pStore = nullptr;
    CMailDoc* m_pDoc = nullptr;
    CRecordingMailFrame* m_pFrame = nullptr;
};
